/*
 * Implements GDI helpers that restore every object they select and delete every object they create
 * within the call. The exception is CBackBuffer, which keeps its memory DC and bitmap until the
 * next Prepare, Release or its destructor. Prepare builds a fresh buffer, the window paints into
 * the returned DC, and Present copies the buffer out.
 */
#include "GlimraDraw.h"

namespace glimra {

HDC CBackBuffer::Prepare(HDC reference, int w, int h) {
  // Any earlier buffer is freed first, so calling Prepare again on a resize leaks nothing.
  Release();
  // A size of zero or less becomes 1, for example for a minimised window whose client area is 0 x
  // 0.
  m_nWidth = w > 0 ? w : 1;
  m_nHeight = h > 0 ? h : 1;
  m_hDC = ::CreateCompatibleDC(reference);
  m_hBitmap = ::CreateCompatibleBitmap(reference, m_nWidth, m_nHeight);
  m_hOld = ::SelectObject(m_hDC, m_hBitmap);
  return m_hDC;
}

void CBackBuffer::Present(HDC target) const {
  if (m_hDC) ::BitBlt(target, 0, 0, m_nWidth, m_nHeight, m_hDC, 0, 0, SRCCOPY);
}

void CBackBuffer::Release() {
  if (m_hDC) {
    ::SelectObject(m_hDC, m_hOld);
    ::DeleteDC(m_hDC);
  }
  if (m_hBitmap) ::DeleteObject(m_hBitmap);
  m_hDC = nullptr;
  m_hBitmap = nullptr;
  m_hOld = nullptr;
}

bool BitmapSize(HBITMAP hBitmap, int* w, int* h) {
  BITMAP bm;
  if (!hBitmap || !::GetObjectA(hBitmap, sizeof bm, &bm)) return false;
  *w = bm.bmWidth;
  *h = bm.bmHeight;
  return true;
}

void StretchBitmap(HDC hdc, HBITMAP hBitmap, const RECT& rect) {
  int w = 0, h = 0;
  if (!BitmapSize(hBitmap, &w, &h)) return;  // a missing bitmap leaves its element undrawn
  HDC src = ::CreateCompatibleDC(hdc);
  HGDIOBJ old = ::SelectObject(src, hBitmap);
  ::SetStretchBltMode(hdc, COLORONCOLOR);
  ::StretchBlt(hdc, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, src, 0, 0, w, h, SRCCOPY);
  ::SelectObject(src, old);
  ::DeleteDC(src);
}

void DrawBitmapCentred(HDC hdc, HBITMAP hBitmap, const RECT& area, int shiftLeft) {
  int w = 0, h = 0;
  if (!BitmapSize(hBitmap, &w, &h)) return;
  // The halves are truncated. For example, a 31-pixel bitmap in an area from 0 to 100 with
  // shiftLeft 0 gets 50 - 15 = 35.
  int x = area.left + (area.right - area.left) / 2 - w / 2 - shiftLeft;
  int y = area.top + (area.bottom - area.top) / 2 - h / 2;
  HDC src = ::CreateCompatibleDC(hdc);
  HGDIOBJ old = ::SelectObject(src, hBitmap);
  ::TransparentBlt(hdc, x, y, w, h, src, 0, 0, w, h, RGB(255, 255, 255));
  ::SelectObject(src, old);
  ::DeleteDC(src);
}

void DrawOutline(HDC hdc, const RECT& r, int width, COLORREF colour, int style) {
  HPEN pen = ::CreatePen(style, width, colour);
  HGDIOBJ old = ::SelectObject(hdc, pen);
  // A transparent background keeps the gaps of a dotted pen unfilled.
  int oldBk = ::SetBkMode(hdc, TRANSPARENT);
  // Five points, the last repeating the first, so Polyline closes the rectangle.
  POINT corners[5] = {{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}, {r.left, r.top}};
  ::Polyline(hdc, corners, 5);
  ::SetBkMode(hdc, oldBk);
  ::SelectObject(hdc, old);
  ::DeleteObject(pen);
}

void FillColour(HDC hdc, const RECT& rect, COLORREF colour) {
  HBRUSH brush = ::CreateSolidBrush(colour);
  ::FillRect(hdc, &rect, brush);
  ::DeleteObject(brush);
}

}  // namespace glimra
