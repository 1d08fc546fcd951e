/*
 * A clickable label. SetWindowText always sets the text. With redraw it also measures the text in
 * the control's font, sizes the label to fit and repaints it.
 */
#include "CSkinStatic.h"

void CSkinStatic::PreSubclassWindow() {
  CStatic::PreSubclassWindow();
  ModifyStyle(0, SS_NOTIFY);
}

void CSkinStatic::SetWindowText(const char* text, bool redraw) {
  ::SetWindowTextA(m_hWnd, text ? text : "");
  if (redraw) {
    // The label's size follows its text so the presence button can sit beside it.
    HDC hdc = ::GetDC(m_hWnd);
    HGDIOBJ old = ::SelectObject(hdc, reinterpret_cast<HGDIOBJ>(::SendMessageA(m_hWnd, WM_GETFONT, 0, 0)));
    SIZE size = {0, 0};
    ::GetTextExtentPoint32A(hdc, text ? text : "", text ? lstrlenA(text) : 0, &size);
    ::SelectObject(hdc, old);
    ::ReleaseDC(m_hWnd, hdc);
    RECT rc;
    ::GetClientRect(m_hWnd, &rc);
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, size.cx + 4, rc.bottom > 0 ? rc.bottom : size.cy,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
  }
}
