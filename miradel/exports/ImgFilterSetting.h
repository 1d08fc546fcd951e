// Post-processing settings of the render channels: the exported record that
// callers pass and read back, 68 bytes, little-endian. Portable.
#pragma once

#include <cstddef>
#include <cstdint>

struct ImgFilterSetting {
  int32_t hue;                   // degrees, -180..180
  int32_t saturation;            // 1/64 units, 64 = unchanged
  int32_t denoiseLumaSpatial;    // strength x 100
  int32_t denoiseChromaSpatial;  // strength x 100
  int32_t denoiseLumaTemporal;   // strength x 100
  int32_t smoothStrength;        // 0 switches the smoother off
  int32_t lumGain;               // 1/128 units, 128 = unchanged
  int32_t lumOffset;             // added after the gain
  int32_t gamma;                 // x 100, 100 = unchanged
  int32_t deblockStrength;       // stored only
  int32_t deblockLevel;          // 0..6
  uint8_t denoiseOn;
  uint8_t smoothOn;
  uint8_t deblockOn;
  uint8_t reserved;              // not written by the defaults
  int32_t neutralHue;            // written by the defaults only, never read
  int32_t neutralSaturation;
  int32_t neutralGain;
  int32_t neutralOffset;
  int32_t neutralGamma;
};
static_assert(sizeof(ImgFilterSetting) == 68, "exported record layout");
static_assert(offsetof(ImgFilterSetting, denoiseOn) == 44, "exported record layout");
static_assert(offsetof(ImgFilterSetting, neutralHue) == 48, "exported record layout");

// Fills the defaults (the reserved byte is left as it is).
inline void GetDefaultImgFilterSetting(ImgFilterSetting& s) {
  s.hue = 0; s.saturation = 64;
  s.denoiseLumaSpatial = 150; s.denoiseChromaSpatial = 300; s.denoiseLumaTemporal = 600;
  s.smoothStrength = 40; s.lumGain = 128; s.lumOffset = 0; s.gamma = 100;
  s.deblockStrength = 256; s.deblockLevel = 6;
  s.denoiseOn = 1; s.smoothOn = 1; s.deblockOn = 1;
  s.neutralHue = 0; s.neutralSaturation = 64; s.neutralGain = 128; s.neutralOffset = 0; s.neutralGamma = 100;
}
