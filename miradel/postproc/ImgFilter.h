// Base of the post-processing filters. A filter takes the picture in planar
// YUV (converting it into a buffer of its own when needed), writes its
// result into buffers of its own, leaves the picture pointing at them and
// reports whether it changed anything. Portable.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ImgFilterSetting.h"
#include "picture/VideoPicture.h"

class CImgFilter {
 public:
  // Planes of the picture at the working area, as a filter sees them.
  struct tagPlanes {
    uint8_t* data[3];
    int stride[3];
    int width[3];
    int height[3];
  };

  CImgFilter() = default;
  virtual ~CImgFilter();
  CImgFilter(const CImgFilter&) = delete;
  CImgFilter& operator=(const CImgFilter&) = delete;

  // Called when the working area changes.
  virtual void Reset() {}
  // Frees the filter's history and per-size resources.
  virtual void Done() {}
  virtual bool Process(CVideoPicture& picture, const ImgFilterSetting& settings);

  static const uint32_t kPlanarSpaces = cspace::kPlanarMask;

 protected:
  // Takes the picture's working area; a new area resets the filter.
  void Init(const CVideoPicture& picture);
  // Brings the picture into an accepted space (into the input buffer) and
  // returns the wanted planes (bit i = plane i). True when the colour
  // space differs from the last call's.
  bool GetCurrent(uint32_t accepted, CVideoPicture& picture, unsigned wanted, tagPlanes* planes);
  // Output planes: every wanted plane the picture marks read-only moves to
  // the output buffer; others are written in place.
  bool GetNext(CVideoPicture& picture, unsigned wanted, tagPlanes* planes);
  // Output planes always in a fresh output buffer.
  bool GetNew(CVideoPicture& picture, unsigned wanted, tagPlanes* planes);
  // All three planes in and fresh ones out; a change of colour space drops
  // the filter's history (Done). False when a plane is missing.
  bool GetAllPlanes(CVideoPicture& picture, tagPlanes* in, tagPlanes* out);

  tagPictureRect m_area = {0, 0, 0, 0};

 private:
  bool MoveToOutput(CVideoPicture& picture, unsigned wanted, bool always, tagPlanes* planes);
  void Describe(const CVideoPicture& picture, unsigned wanted, tagPlanes* planes) const;
  void FreeBuffers();

  uint8_t* m_input = nullptr;
  size_t m_inputSize = 0;
  uint8_t* m_output = nullptr;
  size_t m_outputSize = 0;
  CColorConverter* m_converter = nullptr;
  uint32_t m_lastSpace = 0xFFFFFFFFu;
  uint32_t m_lastOutputSpace = 0xFFFFFFFFu;
};
