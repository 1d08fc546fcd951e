// Temporal smoother of the luma plane: blocks of 8 samples move towards the
// source by an amount that grows with their difference from the history.
#pragma once

#include "ImgFilter.h"

class CTimeSmoothFilter : public CImgFilter {
 public:
  ~CTimeSmoothFilter() override;
  void Reset() override;
  bool Process(CVideoPicture& picture, const ImgFilterSetting& settings) override;

 private:
  uint8_t* m_accumulator = nullptr;
  int m_stride = 0;
};
