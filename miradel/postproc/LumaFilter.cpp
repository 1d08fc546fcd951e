/*
 * Adjusts the luma plane in two passes. The first applies a rounded gain and an offset. The second
 * applies a gamma curve through a 256-entry table, rebuilt only when gamma changes. Each pass
 * reads through GetCurrent and writes through GetNext, so the gamma pass reads what the gain pass
 * wrote.
 */
#include "LumaFilter.h"

#include <cmath>

namespace {
inline uint8_t Clamp255(int v) { return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); }
}  // namespace

bool CLumaFilter::Process(CVideoPicture& picture, const ImgFilterSetting& settings) {
  const int gain = settings.lumGain, offset = settings.lumOffset, gamma = settings.gamma;
  if (gain == 128 && offset == 0 && gamma == 100) return false;
  Init(picture);
  tagPlanes in, out;
  if (gain != 128 || offset != 0) {
    GetCurrent(kPlanarSpaces, picture, 1, &in);
    GetNext(picture, 1, &out);
    if (!in.data[0] || !out.data[0]) return false;
    for (int y = 0; y < in.height[0]; ++y) {
      const uint8_t* s = in.data[0] + static_cast<ptrdiff_t>(y) * in.stride[0];
      uint8_t* d = out.data[0] + static_cast<ptrdiff_t>(y) * out.stride[0];
      for (int x = 0; x < in.width[0]; ++x) {
        // 16-bit unsigned product, then a 16-bit signed sum, as the
        // multimedia instructions compute it.
        int scaled = static_cast<uint16_t>(s[x] * gain + 64) >> 7;
        d[x] = Clamp255(static_cast<int16_t>(static_cast<uint16_t>(scaled + offset)));
      }
    }
  }
  if (gamma != 100) {
    if (gamma <= 0) return true;  // no exponent to take; gain and offset stand
    GetCurrent(kPlanarSpaces, picture, 1, &in);
    GetNext(picture, 1, &out);
    if (!in.data[0] || !out.data[0]) return false;
    // Gamma is positive here and m_tableGamma starts at 0, so the first gamma pass always builds
    // the table.
    if (m_tableGamma != gamma) {
      for (int i = 0; i < 256; ++i)
        m_gammaTable[i] = Clamp255(static_cast<int>(255 * std::pow(i / 255.0, 100.0 / gamma)));
      m_tableGamma = gamma;
    }
    for (int y = 0; y < in.height[0]; ++y) {
      const uint8_t* s = in.data[0] + static_cast<ptrdiff_t>(y) * in.stride[0];
      uint8_t* d = out.data[0] + static_cast<ptrdiff_t>(y) * out.stride[0];
      for (int x = 0; x < in.width[0]; ++x) d[x] = m_gammaTable[s[x]];
    }
  }
  return true;
}
