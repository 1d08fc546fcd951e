// Hue rotation and saturation of the chroma planes.
#pragma once

#include "ImgFilter.h"

class CHueSatFilter : public CImgFilter {
 public:
  CHueSatFilter();
  bool Process(CVideoPicture& picture, const ImgFilterSetting& settings) override;

 private:
  int m_sin[361];  // hue -180..180
  int m_cos[361];
};
