#include "CVideoFrameView.h"

#include <VeskAfx.h>
#include <vfw.h>

#include <cstdlib>

CVideoFrameView::~CVideoFrameView() {
  if (m_drawDib) DrawDibClose(static_cast<HDRAWDIB>(m_drawDib));
}

void CVideoFrameView::SetTargetRect(const RECT& rect) { m_target = rect; }

int CVideoFrameView::OnFrame(void* user, VideoFrameInfo* frame) {
  auto* view = static_cast<CVideoFrameView*>(user);
  if (!view || !frame) return 0;
  if (!view->m_queue.Push(*frame, view->m_target.right - view->m_target.left)) return 0;
  if (view->m_pOwner && view->m_pOwner->GetSafeHwnd())
    ::PostMessageA(view->m_pOwner->GetSafeHwnd(), WM_VIDEO_FRAME, reinterpret_cast<WPARAM>(view), 0);
  return 0;
}

bool CVideoFrameView::Paint(HDC dc) {
  int width = std::abs(m_target.right - m_target.left), height = std::abs(m_target.bottom - m_target.top);
  if (!m_bEnabled || width == 0 || height == 0 || !dc) return false;
  if (std::unique_ptr<tagVideoFrame> newest = m_queue.TakeNewest()) m_current = std::move(newest);
  if (!m_current || m_current->pixels.empty()) return false;
  BITMAPINFOHEADER header = {};
  header.biSize = sizeof header;
  header.biWidth = m_current->nWidth;
  header.biHeight = m_current->nHeight;
  header.biPlanes = 1;
  header.biBitCount = WORD(m_current->nBits);
  header.biCompression = BI_RGB;
  header.biSizeImage = DWORD(m_current->pixels.size());
  if (m_current->nHeight >= 0) {
    if (!m_drawDib) m_drawDib = DrawDibOpen();
    if (m_drawDib && DrawDibDraw(static_cast<HDRAWDIB>(m_drawDib), dc, m_target.left, m_target.top, width, height,
                                 &header, m_current->pixels.data(), 0, 0, m_current->nWidth, m_current->nHeight,
                                 DDF_HALFTONE))
      return true;
  }
  // Top-down rows (or no DrawDib): stretched from the bits themselves.
  ::SetStretchBltMode(dc, HALFTONE);
  return ::StretchDIBits(dc, m_target.left, m_target.top, width, height, 0, 0, m_current->nWidth,
                         std::abs(m_current->nHeight), m_current->pixels.data(),
                         reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS, SRCCOPY) != 0;
}
