/*
 * Gives a button a 12-pixel STATIC child at its right edge that acts as a drop-down part. The
 * child is subclassed, with its original procedure kept in GWLP_USERDATA. ChildProc paints the
 * arrow itself. On a button release it posts WM_TABBUTTON_MENU with the button's id to the
 * button's parent, and every message except paint then goes on to the original procedure. SetCheck
 * and GetCheck send the button check messages directly.
 */
#include "CTabButton.h"

namespace {

// The drop-down part's arrow: a small triangle pointing down, in the
// middle of the part.
void PaintArrow(HWND hWnd) {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(hWnd, &ps);
  RECT rc;
  ::GetClientRect(hWnd, &rc);
  ::FillRect(dc, &rc, ::GetSysColorBrush(COLOR_BTNFACE));
  HPEN pen = ::CreatePen(PS_SOLID, 1, ::GetSysColor(COLOR_BTNTEXT));
  HGDIOBJ old = ::SelectObject(dc, pen);
  // Four rows of 7, 5, 3 and 1 pixels, since LineTo stops short of its end point. The top row
  // starts 2 pixels above the middle.
  const int cx = (rc.left + rc.right) / 2, top = (rc.top + rc.bottom) / 2 - 2;
  for (int i = 0; i < 4; ++i) {
    ::MoveToEx(dc, cx - 3 + i, top + i, nullptr);
    ::LineTo(dc, cx + 4 - i, top + i);
  }
  ::SelectObject(dc, old);
  ::DeleteObject(pen);
  ::EndPaint(hWnd, &ps);
}

// The drop-down part: a click asks the tab's parent for the view menu.
LRESULT CALLBACK ChildProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // The original STATIC procedure, stored by CreateChildButton.
  WNDPROC old = reinterpret_cast<WNDPROC>(::GetWindowLongPtrA(hWnd, GWLP_USERDATA));
  if (msg == WM_LBUTTONUP) {
    HWND tab = ::GetParent(hWnd);
    ::PostMessageA(::GetParent(tab), WM_TABBUTTON_MENU, ::GetDlgCtrlID(tab), 0);
  }
  // Fully painted with BeginPaint and EndPaint here, so it is not forwarded.
  if (msg == WM_PAINT) {
    PaintArrow(hWnd);
    return 0;
  }
  return ::CallWindowProcA(old, hWnd, msg, wParam, lParam);
}
}  // namespace

bool CTabButton::CreateChildButton(const RECT& rect) {
  // A left of 0 or less makes no part, and a button keeps at most one.
  if (rect.left <= 0 || m_hChild) return false;
  RECT rc;
  ::GetClientRect(m_hWnd, &rc);
  const int kArrowWidth = 12;
  // For a button 100×24 with margins top 2, right 3 and bottom 2, this gives x 85, y 2, width 12
  // and height 20.
  m_hChild = ::CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE | SS_CENTER | SS_NOTIFY,
                               rc.right - rect.right - kArrowWidth, rect.top, kArrowWidth,
                               rc.bottom - rect.top - rect.bottom, m_hWnd, nullptr, ::GetModuleHandleA(nullptr),
                               nullptr);
  if (!m_hChild) return false;
  ::SendMessageA(m_hChild, WM_SETFONT, ::SendMessageA(m_hWnd, WM_GETFONT, 0, 0), FALSE);
  ::SetWindowLongPtrA(m_hChild, GWLP_USERDATA,
                      ::SetWindowLongPtrA(m_hChild, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ChildProc)));
  return true;
}

void CTabButton::SetCheck(int check) { ::SendMessageA(m_hWnd, BM_SETCHECK, check, 0); }

int CTabButton::GetCheck() const { return static_cast<int>(::SendMessageA(m_hWnd, BM_GETCHECK, 0, 0)); }
