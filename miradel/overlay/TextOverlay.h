// One or more lines of text drawn into frames in a fixed colour. The text
// is rendered once into a mask (Windows: GDI, in SetText); placing and
// drawing are portable.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "OverlayDraw.h"
#include "OverlayPlacement.h"

class CTextOverlay {
 public:
  CTextOverlay() = default;
  virtual ~CTextOverlay() = default;
  CTextOverlay(const CTextOverlay&) = delete;
  CTextOverlay& operator=(const CTextOverlay&) = delete;

  // Renders the text (lines split at line feeds); null only clears.
  // Windows only: the rendering uses GDI.
  void SetText(const char* text);
  // SetText, then PlaceAt. Windows only.
  void SetTextAt(const char* text, int x, int y);
  // A point that follows frame size changes (kept as a fraction of the
  // first frame format known after it was given).
  void PlaceAt(int x, int y);

  // The rendered text: width x height bytes, top row first, 1 = text.
  void SetMask(int width, int height, std::vector<uint8_t> mask);
  void SetFormat(const DIBHEADER* frame);
  void Apply(uint8_t* frame, size_t length);

  int Width() const { return m_width; }
  int Height() const { return m_height; }
  int X() const { return m_point.Given() ? m_point.X() : 0; }
  int Y() const { return m_point.Given() ? m_point.Y() : 0; }
  const COverlayPoint& Point() const { return m_point; }
  const std::vector<uint8_t>& Mask() const { return m_mask; }

 private:
  int m_width = 0, m_height = 0;
  std::vector<uint8_t> m_mask;
  DIBHEADER m_frame = {};
  bool m_formatKnown = false;
  overlay::FrameKind m_kind = overlay::kNoKind;
  COverlayPoint m_point;
};
