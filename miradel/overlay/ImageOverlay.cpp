/*
 * Holds one BMP picture and draws it into frames: Load parses it with its black-pixel mask,
 * SetFormat records the frame header, and ConvertAndPlace, run once both exist, converts the
 * pixels into the fixed kOverlayImageBytes buffer and picks the top-left corner. Apply draws only
 * after a conversion succeeded, so a picture given before any format waits for SetFormat.
 */
#include "ImageOverlay.h"

#include <cstdlib>

#include "picture/ColorSpace.h"

CImageOverlay::CImageOverlay() : m_convertedImage(new uint8_t[kOverlayImageBytes]) {}

CImageOverlay::~CImageOverlay() { delete[] m_convertedImage; }

bool CImageOverlay::Load(const char* path) {
  // Everything is reset first, so a failed load leaves no picture and Apply draws nothing.
  m_loaded = false;
  m_converted = false;
  m_image = tagBmpOverlayImage();
  if (!path) return false;
  m_loaded = LoadBmpOverlay(path, &m_image);
  return m_loaded;
}

bool CImageOverlay::SetImage(const char* path, int mode) {
  if (!Load(path)) return false;
  m_mode = mode;
  if (m_formatKnown) ConvertAndPlace(true);
  return true;
}

bool CImageOverlay::SetImageAt(const char* path, int x, int y) {
  if (!Load(path)) return false;
  m_point.Set(x, y);
  // Set directly so X and Y report the given point before any frame format is known.
  m_x = x;
  m_y = y;
  if (m_formatKnown) ConvertAndPlace(false);
  return true;
}

// Converts the picture into the frame's format and places it: by the mode
// table, else (byModeOnly: at the top-left) by the caller's point.
void CImageOverlay::ConvertAndPlace(bool byModeOnly) {
  m_converted = false;
  if (!m_loaded) return;
  const DIBHEADER& file = m_image.header;
  DIBHEADER target = m_frame;
  // The target has the frame's pixel format with the picture's width and height.
  target.biWidth = file.biWidth;
  target.biHeight = file.biHeight;
  target.biSizeImage = 0;
  uint32_t code;
  int strides[4];
  if (m_kind != overlay::kNoKind && cspace::ColorSpaceFromHeader(target, &code, strides)) {
    m_convertedStride = strides[0];
    size_t bytes = CDibConverter::FrameBytes(target);
    if (bytes <= kOverlayImageBytes) {
      m_converter.Configure(file, target);
      m_converted = m_converter.Convert(m_image.pixels.data(), m_image.pixels.size(), m_convertedImage,
                                        kOverlayImageBytes);
    }
  }
  const int W = m_frame.biWidth, H = std::abs(m_frame.biHeight);
  const int w = file.biWidth, h = file.biHeight;
  // Placement runs even when conversion failed, and a mode from the table wins over the stored
  // point.
  if (PlaceByMode(m_mode, W, H, w, h, &m_x, &m_y)) return;
  if (byModeOnly) {
    m_x = m_y = 0;
    return;
  }
  m_point.Follow(W, H, w, h);
  m_x = m_point.X();
  m_y = m_point.Y();
}

void CImageOverlay::SetFormat(const DIBHEADER* frame) {
  if (!frame) return;
  m_frame = *frame;
  m_kind = overlay::KindOf(m_frame);
  m_formatKnown = true;
  if (m_loaded) ConvertAndPlace(false);
}

void CImageOverlay::Apply(uint8_t* frame, size_t length) {
  if (!m_loaded || !m_converted || m_kind == overlay::kNoKind) return;
  overlay::tagMask mask = {m_image.mask.data(), m_image.header.biWidth, m_image.header.biHeight, true};
  overlay::DrawImage(m_kind, m_frame, frame, length, mask, m_convertedImage, m_convertedStride, m_x, m_y);
}
