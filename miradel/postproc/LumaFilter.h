// Luminance gain, offset and gamma.
#pragma once

#include "ImgFilter.h"

class CLumaFilter : public CImgFilter {
 public:
  bool Process(CVideoPicture& picture, const ImgFilterSetting& settings) override;

 private:
  uint8_t m_gammaTable[256];
  int m_tableGamma = 0;  // gamma the table was built for; 0 = none
};
