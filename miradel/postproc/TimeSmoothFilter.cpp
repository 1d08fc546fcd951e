/*
 * Smooths the luma plane over time against an accumulator holding the previous output. Each row is
 * taken in blocks of 8 samples. A block's sum of absolute differences from the accumulator sets
 * how far each sample steps from the accumulator towards the source. The result goes to both the
 * output and the accumulator. Reset frees the accumulator, so it is allocated zeroed again at the
 * next Process.
 */
#include "TimeSmoothFilter.h"

#include <cstdlib>
#include <cstring>

#include "picture/AlignedAlloc.h"

CTimeSmoothFilter::~CTimeSmoothFilter() { Reset(); }

void CTimeSmoothFilter::Reset() {
  AlignedFree(m_accumulator);
  m_accumulator = nullptr;
}

bool CTimeSmoothFilter::Process(CVideoPicture& picture, const ImgFilterSetting& settings) {
  if (!settings.smoothOn || settings.smoothStrength == 0) return false;
  Init(picture);
  tagPlanes in, out;
  GetCurrent(kPlanarSpaces, picture, 1, &in);
  GetNext(picture, 1, &out);
  if (!in.data[0] || !out.data[0]) return false;
  const int w = in.width[0], h = in.height[0];
  if (!m_accumulator) {
    // The stride covers the width with room to spare; width 100 gives (6+2)*16 = 128 bytes.
    m_stride = ((w >> 4) + 2) * 16;
    m_accumulator = static_cast<uint8_t*>(AlignedAllocZero(static_cast<size_t>(m_stride) * h));
    if (!m_accumulator) return false;
  }
  const int strength = settings.smoothStrength;
  // k is 65536/strength, rounded. With strength 4, k is 16384, so a block SAD of 2 weighs 32768
  // and moves each sample half its difference.
  const int k = (strength / 2 + 65536) / strength;
  const int blocks = w & ~7;
  for (int y = 0; y < h; ++y) {
    const uint8_t* s = in.data[0] + static_cast<ptrdiff_t>(y) * in.stride[0];
    uint8_t* d = out.data[0] + static_cast<ptrdiff_t>(y) * out.stride[0];
    uint8_t* a = m_accumulator + static_cast<ptrdiff_t>(y) * m_stride;
    for (int x = 0; x < blocks; x += 8) {
      int sad = 0;
      for (int i = 0; i < 8; ++i) sad += std::abs(s[x + i] - a[x + i]);
      long long weight = static_cast<long long>(sad) * k;
      int wgt = weight > 65535 ? 65535 : static_cast<int>(weight);
      for (int i = 0; i < 8; ++i) {
        int diff = std::abs(s[x + i] - a[x + i]);
        int step;
        // At full weight the sample jumps to the source. Otherwise it moves by diff*weight/65536,
        // but always by at least 1 while any difference remains.
        if (wgt == 65535) {
          step = diff;
        } else {
          step = (diff * wgt) >> 16;
          if (diff > 0 && step == 0) step = 1;
        }
        int r = s[x + i] <= a[x + i] ? a[x + i] - step : a[x + i] + step;
        r = r < 0 ? 0 : (r > 255 ? 255 : r);
        d[x + i] = static_cast<uint8_t>(r);
        a[x + i] = static_cast<uint8_t>(r);
      }
    }
    // Samples past the last whole block are copied unfiltered and never enter the accumulator.
    if (blocks < w) memmove(d + blocks, s + blocks, static_cast<size_t>(w - blocks));
  }
  return true;
}
