// 3D denoiser of the hqdn3d kind: a spatial low-pass along rows and columns
// followed by a temporal low-pass against the previous frame.
#pragma once

#include "ImgFilter.h"

class CDenoise3DFilter : public CImgFilter {
 public:
  CDenoise3DFilter();
  ~CDenoise3DFilter() override;
  void Reset() override { Done(); }
  void Done() override;
  bool Process(CVideoPicture& picture, const ImgFilterSetting& settings) override;

  // Coefficient table of one strength for differences -256..255; a
  // strength of 0 or below gives the table of "no filtering".
  static void BuildTable(double strength, int table[512]);

 private:
  void FilterPlane(const uint8_t* src, int srcStride, uint8_t* dst, int dstStride, uint8_t* previous,
                   int previousStride, int width, int height, const int* spatial, const int* temporal);

  int m_tables[4][512];  // luma spatial, luma temporal, chroma spatial, chroma temporal
  int m_builtFor[3] = {0, 0, 0};
  bool m_tablesBuilt = false;
  uint8_t* m_line = nullptr;
  uint8_t* m_previous[3] = {nullptr, nullptr, nullptr};
  int m_previousStride[3] = {0, 0, 0};
};
