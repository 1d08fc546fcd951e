/*
 * The callback side pushes each frame into the queue, scaled to the target's width, and posts the
 * owner a message. The painting side takes the newest queued frame as the current one, or keeps
 * the last one, and stretches it into the target. A positive height means bottom-up rows, drawn
 * straight from the frame's pixels with DrawDib. A negative height means top-down rows, copied
 * into a cached DIB section and blitted. With the inset on, the picture is drawn in two parts that
 * leave the bottom-right inset area untouched.
 */
#include "CVideoFrameView.h"

#include <VeskAfx.h>
#include <vfw.h>

#include <cstdlib>
#include <cstring>

namespace {

// A frame's bitmap header; 16-bit frames are 5-6-5, which takes the colour
// masks after the header.
struct tagFrameBitmap {
  BITMAPINFOHEADER header;
  DWORD masks[3];
};

// The header is built straight from the frame. A negative height stays negative, which is how GDI
// and DrawDib recognise top-down rows. biSizeImage is the length of the frame's pixel buffer.
tagFrameBitmap HeaderOf(const tagVideoFrame& frame) {
  tagFrameBitmap b = {};
  b.header.biSize = sizeof b.header;
  b.header.biWidth = frame.nWidth;
  b.header.biHeight = frame.nHeight;
  b.header.biPlanes = 1;
  b.header.biBitCount = WORD(frame.nBits);
  b.header.biCompression = BI_RGB;
  b.header.biSizeImage = DWORD(frame.pixels.size());
  if (frame.nBits == 16) {
    b.header.biCompression = BI_BITFIELDS;
    // Red is in the top five bits, green in the next six, blue in the low five.
    b.masks[0] = 0xF800;
    b.masks[1] = 0x07E0;
    b.masks[2] = 0x001F;
  }
  return b;
}

RECT MakeRect(int left, int top, int right, int bottom) {
  RECT rc = {left, top, right, bottom};
  return rc;
}

}  // namespace

CVideoFrameView::~CVideoFrameView() {
  if (m_pDrawDib) DrawDibClose(static_cast<HDRAWDIB>(m_pDrawDib));
  FreeSection();
}

void CVideoFrameView::FreeSection() {
  if (m_hSection) ::DeleteObject(m_hSection);
  m_hSection = nullptr;
  m_pSectionBits = nullptr;
  m_nSectionWidth = m_nSectionHeight = m_nSectionBits = 0;
}

void CVideoFrameView::SetTargetRect(const RECT& rect) {
  m_target = rect;
  // Stride(width, 24) bytes per row times the rows, all zero, so the target paints black until a
  // frame arrives.
  auto black = std::unique_ptr<tagVideoFrame>(new tagVideoFrame);
  black->nWidth = std::abs(rect.right - rect.left);
  black->nHeight = std::abs(rect.bottom - rect.top);
  black->nBits = 24;
  black->pixels.assign(CVideoFrameQueue::Stride(black->nWidth, 24) * size_t(black->nHeight), 0);
  m_pCurrent = std::move(black);
}

int CVideoFrameView::OnFrame(void* user, VideoFrameInfo* frame) {
  auto* view = static_cast<CVideoFrameView*>(user);
  if (!view || !frame) return 0;
  // A frame that Push refuses is neither counted nor announced to the owner.
  if (!view->m_queue.Push(*frame, view->m_target.right - view->m_target.left)) return 0;
  view->m_nReceived = view->m_nReceived + 1;
  // wParam carries the view's address, so a page with two views can tell which one has a new
  // frame.
  if (view->m_pOwner && view->m_pOwner->GetSafeHwnd())
    ::PostMessageA(view->m_pOwner->GetSafeHwnd(), WM_VIDEO_FRAME, reinterpret_cast<WPARAM>(view), 0);
  return 0;
}

bool CVideoFrameView::Paint(HDC dc) {
  const int width = std::abs(m_target.right - m_target.left), height = std::abs(m_target.bottom - m_target.top);
  if (!m_bEnabled || width == 0 || height == 0 || !dc) return false;
  // Only the newest waiting frame is taken. When none waits, the current frame is drawn again.
  if (std::unique_ptr<tagVideoFrame> newest = m_queue.TakeNewest()) m_pCurrent = std::move(newest);
  if (!m_pCurrent || m_pCurrent->pixels.empty() || m_pCurrent->nWidth <= 0 || m_pCurrent->nHeight == 0) return false;
  const int w = m_pCurrent->nWidth, rows = std::abs(m_pCurrent->nHeight);
  const RECT whole = MakeRect(0, 0, w, rows);
  // The inset is clipped to the target: a 200x150 inset in a 160x110 target becomes 160x110.
  const int insetW = m_wInsetWidth < width ? m_wInsetWidth : width;
  const int insetH = m_wInsetHeight < height ? m_wInsetHeight : height;
  if (!m_bInset || insetW == 0 || insetH == 0) return Draw(dc, whole, m_target);
  // The inset's corner stays undrawn: the picture's upper part fills the
  // target over its whole width down to the inset, and the matching lower
  // left part fills the band beside the inset.
  const int left = m_target.left, top = m_target.top;
  // Frame rows and columns map to the target in proportion. For a 348x220 target, a 160x110 inset
  // and a 320x240 frame: upperRows = 110*240/220 = 120 and leftColumns = 188*320/348 = 172.
  const int upperRows = (height - insetH) * rows / height;
  const int leftColumns = (width - insetW) * w / width;
  bool ok = true;
  if (upperRows > 0) ok = Draw(dc, MakeRect(0, 0, w, upperRows), MakeRect(left, top, left + width, top + height - insetH));
  // The lower band is drawn only when frame rows remain below the upper part. ok ends false if
  // either draw failed.
  if (leftColumns > 0 && upperRows < rows)
    ok = Draw(dc, MakeRect(0, upperRows, leftColumns, rows),
              MakeRect(left, top + height - insetH, left + width - insetW, top + height)) && ok;
  return ok;
}

bool CVideoFrameView::Draw(HDC dc, const RECT& source, const RECT& dest) {
  // Paint has already rejected a height of zero, so this choice is made on the sign alone.
  return m_pCurrent->nHeight >= 0 ? DrawBottomUp(dc, source, dest) : DrawTopDown(dc, source, dest);
}

// Bottom-up rows: DrawDib stretches them; its source rectangle counts rows
// from the picture's top.
bool CVideoFrameView::DrawBottomUp(HDC dc, const RECT& source, const RECT& dest) {
  // The DrawDib handle is opened on the first bottom-up draw and kept until the destructor closes
  // it.
  if (!m_pDrawDib) m_pDrawDib = DrawDibOpen();
  if (!m_pDrawDib) return false;
  tagFrameBitmap bitmap = HeaderOf(*m_pCurrent);
  return DrawDibDraw(static_cast<HDRAWDIB>(m_pDrawDib), dc, dest.left, dest.top, dest.right - dest.left,
                     dest.bottom - dest.top, &bitmap.header, m_pCurrent->pixels.data(), source.left, source.top,
                     source.right - source.left, source.bottom - source.top, DDF_HALFTONE) != FALSE;
}

// Top-down rows: copied into a DIB section of that format (made again for
// another one) and stretched from a memory device context.
bool CVideoFrameView::DrawTopDown(HDC dc, const RECT& source, const RECT& dest) {
  const tagVideoFrame& f = *m_pCurrent;
  // The section is rebuilt only when the width, the height (sign included) or the bit depth
  // changes.
  if (!m_hSection || m_nSectionWidth != f.nWidth || m_nSectionHeight != f.nHeight || m_nSectionBits != f.nBits) {
    FreeSection();
    tagFrameBitmap bitmap = HeaderOf(f);
    bitmap.header.biSizeImage = 0;
    m_hSection = ::CreateDIBSection(dc, reinterpret_cast<BITMAPINFO*>(&bitmap), DIB_RGB_COLORS, &m_pSectionBits,
                                    nullptr, 0);
    if (!m_hSection || !m_pSectionBits) {
      FreeSection();
      return false;
    }
    m_nSectionWidth = f.nWidth;
    m_nSectionHeight = f.nHeight;
    m_nSectionBits = f.nBits;
  }
  const size_t bytes = CVideoFrameQueue::Stride(f.nWidth, f.nBits) * size_t(std::abs(f.nHeight));
  ::GdiFlush();
  // At most the smaller of the computed image size and the frame's buffer is copied. A short
  // buffer leaves the rest of the section as it was.
  memcpy(m_pSectionBits, f.pixels.data(), bytes < f.pixels.size() ? bytes : f.pixels.size());
  HDC memory = ::CreateCompatibleDC(dc);
  if (!memory) return false;
  HGDIOBJ old = ::SelectObject(memory, m_hSection);
  ::SetStretchBltMode(dc, HALFTONE);
  const BOOL ok = ::StretchBlt(dc, dest.left, dest.top, dest.right - dest.left, dest.bottom - dest.top, memory,
                               source.left, source.top, source.right - source.left, source.bottom - source.top,
                               SRCCOPY);
  ::SelectObject(memory, old);
  ::DeleteDC(memory);
  return ok != FALSE;
}
