/*
 * Lets the user pick part of the screen and puts it on the clipboard as a bitmap. GrabScreen
 * freezes the current screen into a bitmap, which the full-screen popup paints as its background.
 * A left drag spans a selection, and CCaptureTracker then draws its frame and handles and lets the
 * user move or resize it. m_nState is -1 while waiting for the first press, 0 while dragging and 1
 * once a selection is made. A double-click or Enter in state 1 copies the selection and posts
 * WM_CAPTURE_DONE to the target, while a right click or Escape hides the window. GrabScreen must
 * precede each showing.
 */
#include "CScreenCaptureWnd.h"

#include "ChatMessages.h"

namespace {

const COLORREF kFrameColour = RGB(160, 180, 255);

int ScreenWidth() { return ::GetSystemMetrics(SM_CXSCREEN); }
int ScreenHeight() { return ::GetSystemMetrics(SM_CYSCREEN); }

}  // namespace

// ---- the tracker ----

CCaptureTracker::CCaptureTracker()
    : m_hNwse(::LoadCursor(nullptr, IDC_SIZENWSE)),
      m_hNs(::LoadCursor(nullptr, IDC_SIZENS)),
      m_hNesw(::LoadCursor(nullptr, IDC_SIZENESW)),
      m_hWe(::LoadCursor(nullptr, IDC_SIZEWE)),
      m_hMove(::LoadCursor(nullptr, IDC_SIZEALL)) {}

// The frame runs one pixel outside the selection so it covers none of the picked pixels. Handles
// are 6 by 6 squares centred on the grown rectangle, drawn only where IsHandleDrawn allows, and
// the GDI objects are deselected before deletion.
void CCaptureTracker::Draw(CDC* dc, const chat::tagSelRect& r) const {
  if (!dc || !dc->GetSafeHdc() || r.IsEmpty()) return;
  HDC hdc = dc->GetSafeHdc();
  HPEN pen = ::CreatePen(PS_SOLID, 1, kFrameColour);
  HBRUSH brush = ::CreateSolidBrush(kFrameColour);
  HGDIOBJ oldPen = ::SelectObject(hdc, pen), oldBrush = ::SelectObject(hdc, brush);
  POINT frame[5] = {{r.left - 1, r.top - 1}, {r.right + 1, r.top - 1}, {r.right + 1, r.bottom + 1},
                    {r.left - 1, r.bottom + 1}, {r.left - 1, r.top - 1}};
  ::Polyline(hdc, frame, 5);
  chat::tagSelRect grown{r.left - 1, r.top - 1, r.right + 1, r.bottom + 1};
  for (int code = 0; code < 8; ++code) {
    if (!chat::IsHandleDrawn(r, code)) continue;
    int x, y;
    chat::HandleCentre(grown, code, x, y);
    ::Rectangle(hdc, x - 3, y - 3, x + 3, y + 3);
  }
  ::SelectObject(hdc, oldPen);
  ::SelectObject(hdc, oldBrush);
  ::DeleteObject(pen);
  ::DeleteObject(brush);
}

bool CCaptureTracker::SetTrackerCursor(CWnd* wnd) const {
  POINT pt;
  ::GetCursorPos(&pt);
  ::ScreenToClient(wnd->GetSafeHwnd(), &pt);
  int code = HitTest(pt.x, pt.y);
  if (code == chat::kHitNothing) return false;
  // Maps the eight handle codes to four shapes: codes 0 and 7 get the NWSE arrow, 1 and 6 NS, 2
  // and 5 NESW, and 3 and 4 WE; inside the selection the move cursor shows.
  static const int kKinds[8] = {0, 1, 2, 3, 3, 2, 1, 0};
  HCURSOR byKind[4] = {m_hNwse, m_hNs, m_hNesw, m_hWe};
  ::SetCursor(code == chat::kHitInside ? m_hMove : byKind[kKinds[code]]);
  return true;
}

void CCaptureTracker::Track(CWnd* wnd, int code) {
  if (code == chat::kHitNothing || !wnd) return;
  HWND hwnd = wnd->GetSafeHwnd();
  POINT pt;
  ::GetCursorPos(&pt);
  ::ScreenToClient(hwnd, &pt);
  // The press point relative to the top-left corner, so a move keeps the grab point under the
  // cursor.
  int offsetX = pt.x - m_rect.left, offsetY = pt.y - m_rect.top;
  ::SetCapture(hwnd);
  MSG msg;
  // A modal loop on this window's messages that ends on WM_QUIT, on an error, or at the first
  // message that is not a mouse move, such as the button release. That last message is taken from
  // the queue without being dispatched.
  while (::GetMessageA(&msg, hwnd, 0, 0) > 0) {
    if (msg.message != WM_MOUSEMOVE) break;
    // Only moves with exactly the left button down count, so one with Shift or Ctrl also held is
    // skipped.
    if (msg.wParam != MK_LBUTTON) continue;
    // Coordinates go through short so positions left of or above the client area stay negative.
    int x = static_cast<short>(LOWORD(msg.lParam)), y = static_cast<short>(HIWORD(msg.lParam));
    m_rect = chat::DragSelection(m_rect, code, x, y, offsetX, offsetY);
    ::RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    CClientDC dc(wnd);
    Draw(&dc, m_rect);
  }
  ::ReleaseCapture();
}

// ---- the capture window ----

CScreenCaptureWnd::~CScreenCaptureWnd() {
  if (GetSafeHwnd()) DestroyWindow();
  if (m_hScreen) ::DeleteObject(m_hScreen);
}

BOOL CScreenCaptureWnd::Create(const char* title) {
  // CS_DBLCLKS is needed for the double-click that finishes the capture. The cross cursor shows
  // wherever the tracker sets none, and white shows only when no picture was grabbed.
  LPCTSTR cls = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_CROSS),
                                    static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)), nullptr);
  // A topmost popup covering the primary screen from its origin.
  return CreateEx(WS_EX_TOPMOST, cls, title, WS_POPUP, 0, 0, ScreenWidth(), ScreenHeight(), nullptr, nullptr);
}

void CScreenCaptureWnd::GrabScreen() {
  // The previous picture is replaced. If the new bitmap cannot be made, m_hScreen stays null, the
  // background falls back to white and Finish copies nothing.
  if (m_hScreen) ::DeleteObject(m_hScreen);
  m_hScreen = nullptr;
  HDC screen = ::GetDC(nullptr);
  HDC mem = ::CreateCompatibleDC(screen);
  m_hScreen = ::CreateCompatibleBitmap(screen, ScreenWidth(), ScreenHeight());
  if (m_hScreen) {
    HGDIOBJ old = ::SelectObject(mem, m_hScreen);
    ::BitBlt(mem, 0, 0, ScreenWidth(), ScreenHeight(), screen, 0, 0, SRCCOPY);
    ::SelectObject(mem, old);
  }
  ::DeleteDC(mem);
  ::ReleaseDC(nullptr, screen);
  // Each grab starts a new selection.
  m_nState = -1;
}

void CScreenCaptureWnd::Redraw() {
  ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

LRESULT CScreenCaptureWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The background is the frozen picture, so windows that appear later are not seen in it.
  if (message == WM_ERASEBKGND && m_hScreen) {
    HDC dc = reinterpret_cast<HDC>(wParam);
    HDC mem = ::CreateCompatibleDC(dc);
    HGDIOBJ old = ::SelectObject(mem, m_hScreen);
    ::BitBlt(dc, 0, 0, ScreenWidth(), ScreenHeight(), mem, 0, 0, SRCCOPY);
    ::SelectObject(mem, old);
    ::DeleteDC(mem);
    return TRUE;
  }
  // The tracker's cursors show only once a selection is made and the pointer is over it or a
  // handle.
  if (message == WM_SETCURSOR && m_nState == 1 && m_tracker.SetTrackerCursor(this)) return TRUE;
  return CWnd::WindowProc(message, wParam, lParam);
}

LRESULT CScreenCaptureWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Decoded for every message but used only by the mouse ones.
  int x = static_cast<short>(LOWORD(lParam)), y = static_cast<short>(HIWORD(lParam));
  switch (message) {
    case WM_LBUTTONDOWN:
      // The first press starts a zero-sized selection, while a press after the selection is made
      // hands the hit handle, or the inside for a move, to the tracker.
      if (m_nState == -1) {
        m_ptStart = {x, y};
        m_tracker.m_rect = {x, y, x, y};
        m_nState = 0;
      } else if (m_nState == 1) {
        m_tracker.Track(this, m_tracker.HitTest(x, y));
      }
      break;
    case WM_MOUSEMOVE:
      if (m_nState == 0 && wParam == MK_LBUTTON) {
        m_ptCurrent = {x, y};
        m_tracker.m_rect = chat::SpanSelection(m_ptStart.x, m_ptStart.y, x, y);
        Redraw();
        CClientDC dc(this);
        m_tracker.Draw(&dc, m_tracker.m_rect);
      }
      break;
    case WM_LBUTTONUP:
      if (m_nState == 0) m_nState = 1;
      break;
    case WM_LBUTTONDBLCLK:
      if (m_nState == 1) Finish();
      break;
    // A right click hides the window but keeps the rectangle, while Escape, Shift or Ctrl also
    // forget it; either way the next press starts a new selection.
    case WM_RBUTTONDOWN: Cancel(false); break;
    case WM_KEYDOWN:
      if (wParam == VK_RETURN && m_nState == 1) Finish();
      else if (wParam == VK_ESCAPE || wParam == VK_SHIFT || wParam == VK_CONTROL) Cancel(true);
      break;
    default: break;
  }
  // Every message still reaches the default handling.
  return CWnd::DefWindowProc(message, wParam, lParam);
}

void CScreenCaptureWnd::Cancel(bool forgetSelection) {
  m_nState = -1;
  if (forgetSelection) m_tracker.m_rect = {0, 0, 0, 0};
  ShowWindow(SW_HIDE);
}

// The selection is copied from the frozen picture (windows that popped up
// since are not in it) and the target is told only when a picture is on the
// clipboard: an empty selection or a clipboard that cannot be opened ends
// the capture without a word, so the chat window never pastes a stale or
// foreign picture.
void CScreenCaptureWnd::Finish() {
  {
    CClientDC dc(this);
    m_tracker.Draw(&dc, {0, 0, 0, 0});
  }
  Redraw();
  // Normalised so a selection dragged up or left still has a positive width and height.
  chat::tagSelRect r = chat::Normalised(m_tracker.m_rect);
  bool done = false;
  if (!r.IsEmpty() && m_hScreen) {
    HDC screen = ::GetDC(nullptr);
    HDC from = ::CreateCompatibleDC(screen), to = ::CreateCompatibleDC(screen);
    HBITMAP picture = ::CreateCompatibleBitmap(screen, r.Width(), r.Height());
    if (picture) {
      HGDIOBJ oldFrom = ::SelectObject(from, m_hScreen), oldTo = ::SelectObject(to, picture);
      ::BitBlt(to, 0, 0, r.Width(), r.Height(), from, r.left, r.top, SRCCOPY);
      ::SelectObject(from, oldFrom);
      ::SelectObject(to, oldTo);
    }
    ::DeleteDC(from);
    ::DeleteDC(to);
    ::ReleaseDC(nullptr, screen);
    if (picture && ::OpenClipboard(m_hWnd)) {
      ::EmptyClipboard();
      done = ::SetClipboardData(CF_BITMAP, picture) != nullptr;
      ::CloseClipboard();
    }
    // After a successful SetClipboardData the clipboard owns the bitmap, so it is deleted only
    // when it was not placed.
    if (picture && !done) ::DeleteObject(picture);
  }
  ShowWindow(SW_HIDE);
  // The target is told only when the bitmap was placed and its window still exists.
  if (done && m_pTarget && m_pTarget->GetSafeHwnd()) ::PostMessageA(m_pTarget->GetSafeHwnd(), WM_CAPTURE_DONE, 0, 0);
}
