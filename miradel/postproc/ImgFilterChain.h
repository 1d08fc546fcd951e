// The post-processing chain of a render channel: deblocking, temporal
// smoothing, 3D denoising, luminance and hue/saturation on decoded frames,
// converted back into the frame only when a filter changed something.
// Portable.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "ImgFilterSetting.h"
#include "picture/DibHeader.h"

class CColorConverter;
class CImgFilter;

class CImgFilterChain {
 public:
  CImgFilterChain();
  virtual ~CImgFilterChain();
  CImgFilterChain(const CImgFilterChain&) = delete;
  CImgFilterChain& operator=(const CImgFilterChain&) = delete;

  void SetWindowWidth(int width);
  // Copies the settings that the chain uses (the neutral fields are not
  // read); filters are not rebuilt.
  void ApplySettings(const ImgFilterSetting& settings);
  // A new frame format: every filter starts again without history.
  void SetFormat(const DIBHEADER* header, bool flip);
  // Filters one frame in place. True when the frame was changed.
  bool Run(uint8_t* frame, size_t length);

  bool DeblockEnabled() const { return m_deblockEnabled; }
  bool HueSatEnabled() const { return m_hueSatEnabled; }
  bool LumaEnabled() const { return m_lumaEnabled; }
  bool AnyEnabled() const { return m_anyEnabled; }

 private:
  enum { kDeblock, kSmooth, kDenoise, kLuma, kHueSat, kFilterCount };
  void UpdateEnables();
  void DeleteFilters();

  int m_windowWidth = 0;
  ImgFilterSetting m_settings;  // neutral fields hold the fixed neutral values
  CImgFilter* m_filters[kFilterCount] = {};
  CColorConverter* m_converter = nullptr;
  bool m_flip = false;
  bool m_deblockEnabled = false, m_hueSatEnabled = false, m_lumaEnabled = false, m_anyEnabled = false;
  bool m_haveCode = false;
  uint32_t m_frameCode = 0;
  int m_frameStrides[4] = {0, 0, 0, 0};
  DIBHEADER m_header = {};
};
