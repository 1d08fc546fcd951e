// Deblocking and deringing through the post-processing library.
#pragma once

#include <string>

#include "ImgFilter.h"

class CDeblockFilter : public CImgFilter {
 public:
  CDeblockFilter();
  ~CDeblockFilter() override;
  void Done() override;
  bool Process(CVideoPicture& picture, const ImgFilterSetting& settings) override;

  // The library's mode text for a level's luma and chroma filter nibbles
  // (1 vertical deblocking, 2 horizontal deblocking, 4 deringing).
  static std::string ModeText(int mode);
  // The filter mode of a level: 0 (off) for negative levels, 6 above 6.
  static int ModeOfLevel(int level);

 private:
  int8_t* m_quantisers;  // 49,152 entries, 256 per row
  void* m_context = nullptr;
  void* m_mode = nullptr;
  int m_modeOf = -1;  // the mode m_mode was parsed for
  int m_strength = 0;
};
