/*
 * A static child window that repaints itself on a timer and draws one picture of a group inside a
 * border, advancing that picture's stored frame index on every paint. SetCurItem picks the picture
 * by index into m_pGroup->items; -1 or an index outside the items draws only the border and the
 * field.
 */
#include "CAnimateWnd.h"

#include "GlimraDraw.h"
#include "GlimraModule.h"
#include "glimra_resource.h"

IMPLEMENT_DYNAMIC(CAnimateWnd, CStatic)

BEGIN_MESSAGE_MAP(CAnimateWnd, CStatic)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_WM_TIMER()
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CAnimateWnd::CAnimateWnd() = default;

CAnimateWnd::~CAnimateWnd() {
  // Destroying here runs OnDestroy, which kills the repaint timer before the object goes away.
  if (m_hWnd) DestroyWindow();
}

void CAnimateWnd::SetCurItem(int nIndex) { m_nItem = nIndex; }

void CAnimateWnd::Refresh() {
  if (!m_hWnd) return;
  Invalidate(TRUE);
  UpdateWindow();
}

int CAnimateWnd::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CStatic::OnCreate(lpCreateStruct) == -1) return -1;
  // The timer starts at creation, so repainting begins as soon as the window exists. OnDestroy
  // kills the same timer id.
  SetTimer(GLIMRA_HOVER_TIMER, static_cast<UINT>(m_nTimerPeriod));
  return 0;
}

void CAnimateWnd::OnDestroy() {
  KillTimer(GLIMRA_HOVER_TIMER);
  CStatic::OnDestroy();
}

void CAnimateWnd::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent == GLIMRA_HOVER_TIMER) Refresh();
}

// Returning TRUE skips the erase, because OnPaint covers the whole client area through the back
// buffer.
BOOL CAnimateWnd::OnEraseBkgnd(CDC*) { return TRUE; }

void CAnimateWnd::OnPaint() {
  CPaintDC paint(this);
  CRect client;
  GetClientRect(&client);
  glimra::CBackBuffer buffer;
  HDC dc = buffer.Prepare(paint.GetSafeHdc(), client.Width(), client.Height());
  glimra::FillColour(dc, client, m_crBack);
  CRect field = client;
  // m_crBack shows as a 2-pixel frame around the field, and the picture is drawn 3 pixels in.
  field.DeflateRect(2, 2);
  glimra::FillColour(dc, field, 0xFFFEFF);
  if (m_nItem != -1 && m_pGroup && m_nItem >= 0 && m_nItem < static_cast<int>(m_pGroup->items.size())) {
    tagImageItem& item = m_pGroup->items[static_cast<size_t>(m_nItem)];
    if (item.pImage && item.nFrameCount >= 1) {
      CRect area = client;
      area.DeflateRect(3, 3);
      // A stale index starts again at frame 0. For example, index 5 after the item shrank to 3
      // frames.
      if (item.nFrameIndex < 0 || item.nFrameIndex >= item.nFrameCount) item.nFrameIndex = 0;
      glimra::DrawItemPicture(dc, item, area, item.nFrameIndex);
      // Each tick shows the next frame.
      item.nFrameIndex = (item.nFrameIndex + 1) % item.nFrameCount;
    }
  }
  buffer.Present(paint.GetSafeHdc());
}
