/*
 * The notice panel paints itself. It fills the client area with the tooltip background colour,
 * frames it, word-wraps the window text left of the close mark, and then draws the mark as a
 * cross. GetCloseRect gives a 12-pixel square 2 pixels in from the top right corner. That square
 * is shared by painting, by the hand cursor in OnSetCursor and by the click test in OnLButtonUp,
 * so changing it moves all three. A button release on it calls Close.
 */
#include "CNotifyStatic.h"

BEGIN_MESSAGE_MAP(CNotifyStatic, CStatic)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_LBUTTONUP()
  ON_WM_SETCURSOR()
END_MESSAGE_MAP()

void CNotifyStatic::PreSubclassWindow() {
  CStatic::PreSubclassWindow();
  // Without it a static lets the mouse through to its parent.
  ModifyStyle(0, SS_NOTIFY);
}

CRect CNotifyStatic::GetCloseRect() const {
  RECT rc = {0, 0, 0, 0};
  if (m_hWnd) ::GetClientRect(m_hWnd, &rc);
  // For a 200×40 client area this gives (186,2)-(198,14). Without a window it gives
  // (-14,2)-(-2,14), which no click reaches.
  return CRect(rc.right - kCloseSize - 2, rc.top + 2, rc.right - 2, rc.top + 2 + kCloseSize);
}

void CNotifyStatic::Close() {
  HWND parent = m_hWnd ? ::GetParent(m_hWnd) : nullptr;
  // Posted, so the parent handles it only after the click handler has returned.
  if (parent)
    ::PostMessageA(parent, WM_NOTIFY_STATIC_CLOSED, static_cast<WPARAM>(::GetDlgCtrlID(m_hWnd)),
                   reinterpret_cast<LPARAM>(m_hWnd));
}

void CNotifyStatic::OnLButtonUp(UINT, CPoint point) {
  if (GetCloseRect().PtInRect(point)) Close();
}

BOOL CNotifyStatic::OnSetCursor(CWnd*, UINT, UINT) {
  POINT pt;
  ::GetCursorPos(&pt);
  ::ScreenToClient(m_hWnd, &pt);
  ::SetCursor(::LoadCursor(nullptr, GetCloseRect().PtInRect(pt) ? IDC_HAND : IDC_ARROW));
  // Returning TRUE keeps the default handler from resetting the cursor.
  return TRUE;
}

// OnPaint covers the whole client area, so skipping the erase avoids flicker.
BOOL CNotifyStatic::OnEraseBkgnd(CDC*) { return TRUE; }

void CNotifyStatic::OnPaint() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(m_hWnd, &ps);
  RECT rc;
  ::GetClientRect(m_hWnd, &rc);
  ::FillRect(dc, &rc, ::GetSysColorBrush(COLOR_INFOBK));
  ::FrameRect(dc, &rc, ::GetSysColorBrush(COLOR_BTNSHADOW));
  HGDIOBJ oldFont = ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(::SendMessageA(m_hWnd, WM_GETFONT, 0, 0)));
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, ::GetSysColor(COLOR_INFOTEXT));
  // GetWindowTextA copies at most 511 characters plus the terminator; longer text is cut.
  char text[512] = "";
  ::GetWindowTextA(m_hWnd, text, sizeof text);
  // The right edge is rc.right - 18, which leaves 4 pixels before the close mark's left edge at
  // rc.right - 14.
  RECT textRect = {rc.left + 4, rc.top + 2, rc.right - kCloseSize - 6, rc.bottom - 2};
  ::DrawTextA(dc, text, -1, &textRect, DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
  ::SelectObject(dc, oldFont);
  // The close mark: a cross.
  CRect mark = GetCloseRect();
  // The cross fills the middle 8×8 pixels of the 12-pixel mark.
  mark.DeflateRect(2, 2);
  HPEN pen = ::CreatePen(PS_SOLID, 2, ::GetSysColor(COLOR_INFOTEXT));
  // The old pen is put back before DeleteObject, since a pen still selected into a DC should not
  // be deleted.
  HGDIOBJ oldPen = ::SelectObject(dc, pen);
  ::MoveToEx(dc, mark.left, mark.top, nullptr);
  ::LineTo(dc, mark.right, mark.bottom);
  ::MoveToEx(dc, mark.right, mark.top, nullptr);
  ::LineTo(dc, mark.left, mark.bottom);
  ::SelectObject(dc, oldPen);
  ::DeleteObject(pen);
  ::EndPaint(m_hWnd, &ps);
}
