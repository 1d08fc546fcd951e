// CWnd: creation, destruction and the members that need more than one call.
#include "AfxInternal.h"
#include "AfxDialog.h"
#include "AfxGdi.h"
#include "AfxMenu.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <set>
#include <string>

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
END_MESSAGE_MAP()

CWnd::CWnd() = default;

// Constant objects whose handles are the special HWND_ values, for use as SetWindowPos's
// insert-after window.
const CWnd CWnd::wndTop(HWND_TOP);
const CWnd CWnd::wndBottom(HWND_BOTTOM);
const CWnd CWnd::wndTopMost(HWND_TOPMOST);
const CWnd CWnd::wndNoTopMost(HWND_NOTOPMOST);

// Only the object permanently mapped to the handle acts on it.
CWnd::~CWnd() {
  if (m_hWnd && FromHandlePermanent(m_hWnd) == this) {
    // The window must not outlive its object: its messages would reach freed memory.
    HWND h = m_hWnd;
    // DestroyWindow only works on the creating thread. If the window is still attached afterwards,
    // because it lives on another thread or destruction did not detach it, it is unsubclassed.
    if (::GetWindowThreadProcessId(h, nullptr) == ::GetCurrentThreadId()) ::DestroyWindow(h);
    if (m_hWnd == h) UnsubclassWindow();
  }
}

// With no class given, one is registered with double-click messages, the arrow cursor and the
// window colour as background. COLOR_WINDOW+1 is the Win32 convention for a system-colour brush.
BOOL CWnd::PreCreateWindow(CREATESTRUCT& cs) {
  if (!cs.lpszClass)
    cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorA(nullptr, IDC_ARROW),
                                       reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
  return TRUE;
}

void CWnd::PreSubclassWindow() {}
void CWnd::PostNcDestroy() {}

BOOL CWnd::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                  CWnd* pParentWnd, UINT nID, void*) {
  // Create always makes a child window, whatever dwStyle holds.
  return CreateEx(0, lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect, pParentWnd, nID);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle,
                    const RECT& rect, CWnd* pParentWnd, UINT nID, LPVOID lpParam) {
  // The rectangle becomes position and size, e.g. {10,20,110,70} gives 100 by 50 at (10,20). The
  // control ID travels in the menu argument, as Win32 expects for child windows.
  return CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top,
                  rect.right - rect.left, rect.bottom - rect.top, pParentWnd->GetSafeHwnd(),
                  reinterpret_cast<HMENU>(static_cast<UINT_PTR>(nID)), lpParam);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, int x,
                    int y, int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu, LPVOID lpParam) {
  // An object already attached to a window cannot create a second one.
  if (m_hWnd) return FALSE;
  CREATESTRUCTA cs{};
  cs.dwExStyle = dwExStyle;
  cs.lpszClass = lpszClassName;
  cs.lpszName = lpszWindowName;
  cs.style = dwStyle;
  cs.x = x;
  cs.y = y;
  cs.cx = nWidth;
  cs.cy = nHeight;
  cs.hwndParent = hWndParent;
  cs.hMenu = nIDorHMenu;
  cs.hInstance = AfxGetInstanceHandle();
  cs.lpCreateParams = lpParam;
  // PostNcDestroy still runs when PreCreateWindow refuses, so the object's end-of-life handling
  // happens even though no window was made.
  if (!PreCreateWindow(cs)) {
    PostNcDestroy();
    return FALSE;
  }
  HWND hWnd;
  {
    CCreateHookScope hook(this);
    hWnd = ::CreateWindowExA(cs.dwExStyle, cs.lpszClass, cs.lpszName, cs.style, cs.x, cs.y, cs.cx, cs.cy,
                             cs.hwndParent, cs.hMenu, cs.hInstance, cs.lpCreateParams);
  }
  if (!hWnd) {
    AfxLog("CreateWindowEx of class \"%s\" failed (error %lu)",
           IS_INTRESOURCE(cs.lpszClass) ? "#atom" : cs.lpszClass, ::GetLastError());
    return FALSE;
  }
  // Success means creation left this object attached to the new handle. A window that was created
  // but not attached gives FALSE.
  return m_hWnd == hWnd;
}

BOOL CWnd::DestroyWindow() {
  if (!m_hWnd) return FALSE;
  return ::DestroyWindow(m_hWnd);
}

LPCTSTR AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor, HBRUSH hbrBackground, HICON hIcon) {
  static std::mutex lock;
  // The name encodes instance, style, cursor, brush and icon, so equal parameters share one class.
  // The set is never freed, and its nodes do not move, so returned pointers stay valid.
  static std::set<std::string>* names = new std::set<std::string>;  // the names stay valid
  char name[96];
  snprintf(name, sizeof(name), "VeskAfx:%p:%x:%p:%p:%p", static_cast<void*>(AfxGetInstanceHandle()), nClassStyle,
           static_cast<void*>(hCursor), static_cast<void*>(hbrBackground), static_cast<void*>(hIcon));
  std::lock_guard<std::mutex> guard(lock);
  auto it = names->find(name);
  if (it != names->end()) return it->c_str();
  WNDCLASSA wc{};
  wc.style = nClassStyle;
  wc.lpfnWndProc = ::DefWindowProcA;
  wc.hInstance = AfxGetInstanceHandle();
  wc.hCursor = hCursor;
  wc.hbrBackground = hbrBackground;
  wc.hIcon = hIcon;
  wc.lpszClassName = name;
  // A class already registered under this name is accepted. Other failures are logged, but the
  // name is still cached and returned.
  if (!::RegisterClassA(&wc) && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
    AfxLog("RegisterClass \"%s\" failed (error %lu)", name, ::GetLastError());
  }
  return names->insert(name).first->c_str();
}

void CWnd::GetWindowText(CString& rString) const {
  int n = ::GetWindowTextLengthA(m_hWnd);
  // One extra character makes room for the terminator. ReleaseBuffer takes the count actually
  // copied, since the text may change between the two calls, and 0 on failure leaves it empty.
  char* buf = rString.GetBufferSetLength(n + 1);
  int got = ::GetWindowTextA(m_hWnd, buf, n + 1);
  rString.ReleaseBuffer(got);
}

// The string is emptied first, so a missing control yields an empty string and 0.
int CWnd::GetDlgItemText(int nID, CString& rString) const {
  HWND h = ::GetDlgItem(m_hWnd, nID);
  rString.Empty();
  if (!h) return 0;
  FromHandle(h)->GetWindowText(rString);
  return rString.GetLength();
}

namespace {
// Changes the style kept at index (GWL_STYLE or GWL_EXSTYLE); nFlags, when
// given, go to SetWindowPos so the frame follows.
BOOL ModifyLong(HWND hWnd, int index, DWORD dwRemove, DWORD dwAdd, UINT nFlags) {
  // Returns FALSE without touching the window when the bits already match, e.g. removing a style
  // that is absent. nFlags of 0 skips SetWindowPos; SWP_FRAMECHANGED is the usual flag to make the
  // frame redraw.
  DWORD style = static_cast<DWORD>(::GetWindowLongA(hWnd, index));
  DWORD newStyle = (style & ~dwRemove) | dwAdd;
  if (style == newStyle) return FALSE;
  ::SetWindowLongA(hWnd, index, static_cast<LONG>(newStyle));
  if (nFlags)
    ::SetWindowPos(hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | nFlags);
  return TRUE;
}
}  // namespace

BOOL CWnd::ModifyStyle(HWND hWnd, DWORD dwRemove, DWORD dwAdd, UINT nFlags) {
  return ModifyLong(hWnd, GWL_STYLE, dwRemove, dwAdd, nFlags);
}

BOOL CWnd::ModifyStyleEx(HWND hWnd, DWORD dwRemove, DWORD dwAdd, UINT nFlags) {
  return ModifyLong(hWnd, GWL_EXSTYLE, dwRemove, dwAdd, nFlags);
}

BOOL CWnd::ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags) { return ModifyStyle(m_hWnd, dwRemove, dwAdd, nFlags); }
BOOL CWnd::ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags) {
  return ModifyStyleEx(m_hWnd, dwRemove, dwAdd, nFlags);
}

BOOL CWnd::SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags) {
  // wndTopMost and friends carry HWND_TOPMOST ... as their handle.
  return ::SetWindowPos(m_hWnd, SafeHwndOf(pWndInsertAfter), x, y, cx, cy, nFlags);
}

// A RECT is two POINTs in a row, top-left then bottom-right, so each is converted in turn.
void CWnd::ClientToScreen(LPRECT lpRect) const {
  ::ClientToScreen(m_hWnd, reinterpret_cast<LPPOINT>(lpRect));
  ::ClientToScreen(m_hWnd, reinterpret_cast<LPPOINT>(lpRect) + 1);
}

void CWnd::ScreenToClient(LPRECT lpRect) const {
  ::ScreenToClient(m_hWnd, reinterpret_cast<LPPOINT>(lpRect));
  ::ScreenToClient(m_hWnd, reinterpret_cast<LPPOINT>(lpRect) + 1);
}

void CWnd::CenterWindow(CWnd* pAlternateOwner) {
  RECT area{}, self{};
  // A child centres in its parent. Other windows use the alternate owner if given, otherwise their
  // owner. A missing, hidden or minimised centre window falls back to the work area.
  HWND hCenter = pAlternateOwner ? pAlternateOwner->m_hWnd : ::GetWindow(m_hWnd, GW_OWNER);
  if (GetStyle() & WS_CHILD) hCenter = ::GetParent(m_hWnd);
  ::GetWindowRect(m_hWnd, &self);
  if (hCenter && ::IsWindowVisible(hCenter) && !::IsIconic(hCenter)) {
    ::GetWindowRect(hCenter, &area);
  } else {
    ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
  }
  int w = self.right - self.left, h = self.bottom - self.top;
  // Worked example: area {0,0,1000,800} and a 200 by 100 window give (400,350).
  POINT p{(area.left + area.right - w) / 2, (area.top + area.bottom - h) / 2};
  // A top-level window centred on one near the screen's edge stays on the screen.
  RECT work{};
  if (!(GetStyle() & WS_CHILD) && ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0)) {
    // Worked example: with a work area right edge of 1920, x 1850 and width 200, x becomes
    // min(1850,1720) = 1720.
    p.x = std::max<LONG>(work.left, std::min<LONG>(p.x, work.right - w));
    p.y = std::max<LONG>(work.top, std::min<LONG>(p.y, work.bottom - h));
  }
  // SetWindowPos places a child in its parent's client coordinates, so the screen point is
  // converted first.
  if (GetStyle() & WS_CHILD) ::ScreenToClient(hCenter, &p);
  ::SetWindowPos(m_hWnd, nullptr, p.x, p.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL bDeep) {
  // Each child gets the message before its own descendants when bDeep is set.
  for (HWND h = ::GetWindow(m_hWnd, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT)) {
    ::SendMessageA(h, message, wParam, lParam);
    if (bDeep) FromHandle(h)->SendMessageToDescendants(message, wParam, lParam, TRUE);
  }
}

int CWnd::MessageBox(LPCTSTR lpszText, LPCTSTR lpszCaption, UINT nType) {
  // A missing caption falls back to the application name.
  return AfxShowMessageBox(m_hWnd, lpszText, lpszCaption ? lpszCaption : AfxGetAppName(), nType);
}

void CWnd::SetFont(CFont* pFont, BOOL bRedraw) {
  ::SendMessageA(m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(CGdiObject::SafeHandleOf(pFont)), bRedraw);
}

CFont* CWnd::GetFont() const {
  return CFont::FromHandle(reinterpret_cast<HFONT>(::SendMessageA(m_hWnd, WM_GETFONT, 0, 0)));
}

CDC* CWnd::GetDC() { return CDC::FromHandle(::GetDC(m_hWnd)); }
CDC* CWnd::GetWindowDC() { return CDC::FromHandle(::GetWindowDC(m_hWnd)); }
int CWnd::ReleaseDC(CDC* pDC) { return ::ReleaseDC(m_hWnd, CDC::SafeHdcOf(pDC)); }

CMenu* CWnd::GetMenu() const { return CMenu::FromHandle(::GetMenu(m_hWnd)); }
BOOL CWnd::SetMenu(CMenu* pMenu) { return ::SetMenu(m_hWnd, CMenu::SafeHmenuOf(pMenu)); }
CMenu* CWnd::GetSystemMenu(BOOL bRevert) const { return CMenu::FromHandle(::GetSystemMenu(m_hWnd, bRevert)); }

BOOL CWnd::GetScrollInfo(int nBar, LPSCROLLINFO lpScrollInfo, UINT nMask) {
  // cbSize and fMask are filled in here, so callers need not set them.
  lpScrollInfo->cbSize = sizeof(SCROLLINFO);
  lpScrollInfo->fMask = nMask;
  return ::GetScrollInfo(m_hWnd, nBar, lpScrollInfo);
}

// Worked example: range 0..99 with page 10 gives 90. No page gives nMax. A result below nMin gives
// nMin, and a failed query gives 0.
int CWnd::GetScrollLimit(int nBar) {
  SCROLLINFO si{};
  if (!GetScrollInfo(nBar, &si, SIF_RANGE | SIF_PAGE)) return 0;
  int limit = si.nMax - (si.nPage ? static_cast<int>(si.nPage) - 1 : 0);
  return limit > si.nMin ? limit : si.nMin;
}

// FALSE when AfxGuard reports that DoDataExchange did not complete, or when the exchange marked
// itself failed.
BOOL CWnd::UpdateData(BOOL bSaveAndValidate) {
  CDataExchange dx(this, bSaveAndValidate);
  if (!AfxGuard("DoDataExchange", [&] { DoDataExchange(&dx); })) return FALSE;
  return dx.m_bFailed ? FALSE : TRUE;
}

// The base window exchanges nothing, so UpdateData succeeds unless a class overrides this.
void CWnd::DoDataExchange(CDataExchange*) {}
