// A picture from a 24-bit BMP file drawn into frames: pure black pixels of
// the picture leave the frame visible, every other pixel replaces the
// frame's. Portable.
#pragma once

#include <cstddef>
#include <cstdint>

#include "BmpOverlayFile.h"
#include "OverlayDraw.h"
#include "OverlayPlacement.h"
#include "picture/DibConverter.h"

class CImageOverlay {
 public:
  CImageOverlay();
  virtual ~CImageOverlay();
  CImageOverlay(const CImageOverlay&) = delete;
  CImageOverlay& operator=(const CImageOverlay&) = delete;

  // Loads the picture (null path: no picture) and places it by the mode.
  bool SetImage(const char* path, int mode);
  // Loads the picture and places it at a point that follows size changes.
  bool SetImageAt(const char* path, int x, int y);
  void SetFormat(const DIBHEADER* frame);
  void Apply(uint8_t* frame, size_t length);

  int X() const { return m_x; }
  int Y() const { return m_y; }

 private:
  bool Load(const char* path);
  void ConvertAndPlace(bool byModeOnly);

  tagBmpOverlayImage m_image;
  bool m_loaded = false;
  bool m_formatKnown = false;
  bool m_converted = false;
  DIBHEADER m_frame = {};
  overlay::FrameKind m_kind = overlay::kNoKind;
  CDibConverter m_converter;
  uint8_t* m_convertedImage;  // kOverlayImageBytes
  int m_convertedStride = 0;
  int m_mode = IMG_NONE;
  int m_x = 0, m_y = 0;
  COverlayPoint m_point;
};
