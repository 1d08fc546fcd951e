/*
 * Rotates each chroma sample pair about the neutral value 128 by the hue angle and scales it by
 * the saturation. It uses sine and cosine tables built once per filter. Process gets planar U and
 * V through GetCurrent and GetNext, then writes every sample to the output planes.
 */
#include "HueSatFilter.h"

#include <cmath>

namespace {
// The multimedia instructions keep the low 16 bits of each product.
inline int Low16(int v) { return static_cast<int16_t>(static_cast<uint16_t>(v)); }
inline uint8_t Clamp255(int v) { return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); }
}  // namespace

CHueSatFilter::CHueSatFilter() {
  for (int h = -180; h <= 180; ++h) {
    double angle = h * 3.1415926 / 180;
    // Entries are scaled by 128, and entry 180 is hue 0. Hue 0 gives sin 0 and cos 128, which with
    // saturation 64 returns each U and V unchanged.
    m_sin[h + 180] = static_cast<int>(std::sin(angle) * 128);
    m_cos[h + 180] = static_cast<int>(std::cos(angle) * 128);
  }
}

bool CHueSatFilter::Process(CVideoPicture& picture, const ImgFilterSetting& settings) {
  // Hue 0 with saturation 64 is the neutral setting, and returning false tells the chain nothing
  // changed.
  if (settings.hue == 0 && settings.saturation == 64) return false;
  Init(picture);
  tagPlanes in, out;
  // Mask 6 asks for planes 1 and 2 only, so luma is neither read nor moved.
  GetCurrent(kPlanarSpaces, picture, 6, &in);
  GetNext(picture, 6, &out);
  if (!in.data[1] || !in.data[2] || !out.data[1] || !out.data[2]) return false;
  // A hue outside -180..180 is taken at the nearest end of the tables.
  int hue = settings.hue < -180 ? -180 : (settings.hue > 180 ? 180 : settings.hue);
  const int s = m_sin[hue + 180], c = m_cos[hue + 180], k = settings.saturation;
  for (int y = 0; y < in.height[1]; ++y) {
    const uint8_t* su = in.data[1] + static_cast<ptrdiff_t>(y) * in.stride[1];
    const uint8_t* sv = in.data[2] + static_cast<ptrdiff_t>(y) * in.stride[2];
    uint8_t* du = out.data[1] + static_cast<ptrdiff_t>(y) * out.stride[1];
    uint8_t* dv = out.data[2] + static_cast<ptrdiff_t>(y) * out.stride[2];
    for (int x = 0; x < in.width[1]; ++x) {
      int u = su[x] - 128, v = sv[x] - 128;
      // Each product is cut to 16 bits before the shift by 7 removes the table scale. For example,
      // hue 90 with u=40, v=0 and saturation 64 gives U 128 and V 88.
      int uc = Low16(u * c) >> 7, vs = Low16(v * s) >> 7;
      int vc = Low16(v * c) >> 7, us = Low16(u * s) >> 7;
      // Saturation scales by k/64, so 128 doubles the distance from 128 before clamping.
      du[x] = Clamp255((Low16((uc + vs) * k) >> 6) + 128);
      dv[x] = Clamp255((Low16((vc - us) * k) >> 6) + 128);
    }
  }
  return true;
}
