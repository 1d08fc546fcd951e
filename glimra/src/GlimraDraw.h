// Drawing helpers the emoticon windows share: a back buffer for flicker-free
// painting, bitmaps stretched or centred with a transparent colour, and
// outlines drawn as one closed line.
#pragma once

#include <windows.h>

namespace glimra {

// A memory bitmap of the window's client size into which a window paints
// everything before one copy to the screen. It is kept after painting, so a
// mouse move can repaint from it without drawing again.
class CBackBuffer {
 public:
  CBackBuffer() = default;
  ~CBackBuffer() { Release(); }
  CBackBuffer(const CBackBuffer&) = delete;
  CBackBuffer& operator=(const CBackBuffer&) = delete;

  // A fresh buffer of w x h compatible with reference; its device context.
  HDC Prepare(HDC reference, int w, int h);
  // Copies the buffer to target at (0,0); nothing before the first Prepare.
  void Present(HDC target) const;
  bool IsReady() const { return m_hDC != nullptr; }
  void Release();

 private:
  HDC m_hDC = nullptr;
  HBITMAP m_hBitmap = nullptr;
  HGDIOBJ m_hOld = nullptr;
  int m_nWidth = 0, m_nHeight = 0;
};

bool BitmapSize(HBITMAP hBitmap, int* w, int* h);
// The whole bitmap stretched over rect.
void StretchBitmap(HDC hdc, HBITMAP hBitmap, const RECT& rect);
// The bitmap at its own size centred in area (halves truncated), moved
// shiftLeft pixels to the left, white as the transparent colour.
void DrawBitmapCentred(HDC hdc, HBITMAP hBitmap, const RECT& area, int shiftLeft);
// A closed line through the rectangle's corners with a solid or dotted pen.
void DrawOutline(HDC hdc, const RECT& rect, int width, COLORREF colour, int style = PS_SOLID);
void FillColour(HDC hdc, const RECT& rect, COLORREF colour);

}  // namespace glimra
