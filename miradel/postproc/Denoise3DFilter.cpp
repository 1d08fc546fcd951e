/*
 * Denoises three planes in space and time. Each row and column goes through a recursive low-pass,
 * and the result is then low-passed against a kept copy of the previous output. Every low-pass
 * adds table[previous - current + 256] to the current sample. Four tables (luma spatial, luma
 * temporal, chroma spatial, chroma temporal) are rebuilt only when the three settings change. The
 * line buffer and per-plane history are allocated and filled from the first frame processed, with
 * its sizes. Done frees them, so the next frame starts a new history.
 */
#include "Denoise3DFilter.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "picture/AlignedAlloc.h"
#include "picture/CpuCaps.h"

CDenoise3DFilter::CDenoise3DFilter() { memset(m_tables, 0, sizeof m_tables); }

CDenoise3DFilter::~CDenoise3DFilter() { Done(); }

void CDenoise3DFilter::Done() {
  AlignedFree(m_line);
  m_line = nullptr;
  for (int i = 0; i < 3; ++i) {
    AlignedFree(m_previous[i]);
    m_previous[i] = nullptr;
  }
}

void CDenoise3DFilter::BuildTable(double strength, int table[512]) {
  // Zero, negative or NaN strength gives an all-zero table. For 255 or more, each entry is the
  // difference itself, so the result is the previous sample.
  if (!(strength > 0) || strength >= 255) {
    // Off: the low-pass keeps the current sample (a strength of 255 or more
    // has no finite exponent either).
    for (int i = 0; i < 512; ++i) table[i] = strength >= 255 ? i - 256 : 0;
    return;
  }
  // Gamma is chosen so that a difference equal to the strength keeps a quarter of itself. At
  // strength 4, gamma is about 87.7 and entry +4 is 1.
  double gamma = std::log(0.25) / std::log(1.0 - strength / 255.0);
  for (int i = -256; i < 256; ++i) {
    double c = std::pow(1.0 - std::abs(i) / 255.0, gamma) * i;
    // Only i = -256 is caught here; its base would be negative.
    if (std::abs(i) > 255) c = 0;
    // The value is rounded half away from zero.
    table[i + 256] = static_cast<int>(c < 0 ? c - 0.5 : c + 0.5);
  }
}

namespace {
// c + table[p - c], kept to 8 bits.
inline uint8_t LowPass(int previous, int current, const int* table) {
  // previous - current lies in -255..255, so the index is 1..511.
  return static_cast<uint8_t>(current + table[previous - current + 256]);
}
}  // namespace

void CDenoise3DFilter::FilterPlane(const uint8_t* s, int ss, uint8_t* d, int ds, uint8_t* p, int ps,
                                   int w, int h, const int* H, const int* T) {
  uint8_t* line = m_line;
  // The first row gets only horizontal filtering. m_line carries each column's filtered value down
  // to the next row.
  int a = line[0] = s[0];
  d[0] = LowPass(p[0], line[0], T);
  for (int x = 1; x < w; ++x) {
    a = LowPass(a, s[x], H);
    line[x] = static_cast<uint8_t>(a);
    d[x] = LowPass(p[x], line[x], T);
  }
  for (int y = 1; y < h; ++y) {
    const uint8_t* sr = s + static_cast<ptrdiff_t>(y) * ss;
    uint8_t* dr = d + static_cast<ptrdiff_t>(y) * ds;
    const uint8_t* pr = p + static_cast<ptrdiff_t>(y) * ps;
    a = sr[0];
    line[0] = LowPass(line[0], a, H);
    dr[0] = LowPass(pr[0], line[0], T);
    for (int x = 1; x < w; ++x) {
      a = LowPass(a, sr[x], H);
      // Vertical pass: the value from the row above is filtered towards this row's horizontal
      // result.
      line[x] = LowPass(line[x], a, H);
      dr[x] = LowPass(pr[x], line[x], T);
    }
  }
  // The output becomes the history for the next frame.
  cpucaps::CopyPlane(p, ps, d, ds, w, h);
}

bool CDenoise3DFilter::Process(CVideoPicture& picture, const ImgFilterSetting& settings) {
  if (!settings.denoiseOn) return false;
  Init(picture);
  const int settingsNow[3] = {settings.denoiseLumaSpatial, settings.denoiseLumaTemporal,
                              settings.denoiseChromaSpatial};
  if (!m_tablesBuilt || memcmp(settingsNow, m_builtFor, sizeof settingsNow) != 0) {
    double lumaSpatial = settings.denoiseLumaSpatial * 0.01;
    double lumaTemporal = settings.denoiseLumaTemporal * 0.01;
    double chromaSpatial = settings.denoiseChromaSpatial * 0.01;
    // The luma spatial strength divides: 0 or below leaves chroma unfiltered in time.
    double chromaTemporal = lumaSpatial > 0 ? chromaSpatial / lumaSpatial * lumaTemporal : 0;
    BuildTable(lumaSpatial, m_tables[0]);
    BuildTable(lumaTemporal, m_tables[1]);
    BuildTable(chromaSpatial, m_tables[2]);
    BuildTable(chromaTemporal, m_tables[3]);
    memcpy(m_builtFor, settingsNow, sizeof settingsNow);
    m_tablesBuilt = true;
  }
  tagPlanes in, out;
  if (!GetAllPlanes(picture, &in, &out)) return false;
  bool first = false;
  if (!m_line) {
    m_line = static_cast<uint8_t*>(AlignedAlloc(static_cast<size_t>(in.width[0]) + 16));
    for (int i = 0; i < 3; ++i) {
      // History rows are padded as Allocate pads planar strides.
      m_previousStride[i] = ((in.width[i] >> 4) + 2) * 16;
      m_previous[i] = static_cast<uint8_t*>(AlignedAlloc(static_cast<size_t>(m_previousStride[i]) * in.height[i]));
    }
    first = true;
  }
  if (!m_line || !m_previous[0] || !m_previous[1] || !m_previous[2]) {
    Done();
    return false;
  }
  for (int i = 0; i < 3; ++i) {
    if (in.width[i] <= 0 || in.height[i] <= 0) continue;
    // The history starts from the first frame itself.
    if (first) cpucaps::CopyPlane(m_previous[i], m_previousStride[i], in.data[i], in.stride[i], in.width[i], in.height[i]);
    // Plane 0 uses the luma tables and planes 1 and 2 the chroma tables.
    const int* spatial = m_tables[i == 0 ? 0 : 2];
    const int* temporal = m_tables[i == 0 ? 1 : 3];
    FilterPlane(in.data[i], in.stride[i], out.data[i], out.stride[i], m_previous[i], m_previousStride[i],
                in.width[i], in.height[i], spatial, temporal);
  }
  return true;
}
