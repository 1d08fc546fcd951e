// The default handlers of CWnd: each does the window's default handling of
// the message being dispatched; owner-draw and colour messages first go back
// to the control that sent them.
#include "AfxInternal.h"
#include "AfxGdi.h"
#include "AfxMenu.h"

// Each handler defined through this macro ignores its own parameters. Default() replays the
// message stored in the thread's msgCur through DefWindowProc, so a derived handler that changes
// its arguments before calling the base does not change what the default handling sees.
#define AFX_DEFAULT_VOID(decl) void CWnd::decl { Default(); }
// Same as above, but the LRESULT is cast to the declared return type; OnNcHitTest, for example,
// returns the hit-test code that the default procedure computed.
#define AFX_DEFAULT_TYPED(type, decl) type CWnd::decl { return (type)Default(); }

// Written out because the result is cast with static_cast; a -1 from the default handling makes
// window creation fail, as WM_CREATE defines.
int CWnd::OnCreate(LPCREATESTRUCT) { return static_cast<int>(Default()); }
AFX_DEFAULT_VOID(OnDestroy())
AFX_DEFAULT_VOID(OnNcDestroy())
AFX_DEFAULT_VOID(OnClose())
AFX_DEFAULT_VOID(OnSize(UINT, int, int))
AFX_DEFAULT_VOID(OnSizing(UINT, LPRECT))
AFX_DEFAULT_VOID(OnMove(int, int))
AFX_DEFAULT_VOID(OnMoving(UINT, LPRECT))
AFX_DEFAULT_VOID(OnPaint())
AFX_DEFAULT_VOID(OnNcPaint())
AFX_DEFAULT_TYPED(BOOL, OnEraseBkgnd(CDC*))
AFX_DEFAULT_VOID(OnTimer(UINT_PTR))
AFX_DEFAULT_VOID(OnShowWindow(BOOL, UINT))
AFX_DEFAULT_VOID(OnActivate(UINT, CWnd*, BOOL))
AFX_DEFAULT_VOID(OnActivateApp(BOOL, DWORD))
AFX_DEFAULT_TYPED(BOOL, OnNcActivate(BOOL))
AFX_DEFAULT_VOID(OnSetFocus(CWnd*))
AFX_DEFAULT_VOID(OnKillFocus(CWnd*))
AFX_DEFAULT_VOID(OnEnable(BOOL))
AFX_DEFAULT_VOID(OnLButtonDown(UINT, CPoint))
AFX_DEFAULT_VOID(OnLButtonUp(UINT, CPoint))
AFX_DEFAULT_VOID(OnLButtonDblClk(UINT, CPoint))
AFX_DEFAULT_VOID(OnRButtonDown(UINT, CPoint))
AFX_DEFAULT_VOID(OnRButtonUp(UINT, CPoint))
AFX_DEFAULT_VOID(OnRButtonDblClk(UINT, CPoint))
AFX_DEFAULT_VOID(OnMButtonDown(UINT, CPoint))
AFX_DEFAULT_VOID(OnMButtonUp(UINT, CPoint))
AFX_DEFAULT_VOID(OnMouseMove(UINT, CPoint))
AFX_DEFAULT_VOID(OnMouseHover(UINT, CPoint))
AFX_DEFAULT_VOID(OnMouseLeave())
AFX_DEFAULT_TYPED(BOOL, OnMouseWheel(UINT, short, CPoint))
AFX_DEFAULT_VOID(OnNcMouseMove(UINT, CPoint))
AFX_DEFAULT_VOID(OnNcLButtonDown(UINT, CPoint))
AFX_DEFAULT_VOID(OnNcLButtonUp(UINT, CPoint))
AFX_DEFAULT_VOID(OnNcLButtonDblClk(UINT, CPoint))
AFX_DEFAULT_VOID(OnNcRButtonDown(UINT, CPoint))
AFX_DEFAULT_TYPED(LRESULT, OnNcHitTest(CPoint))
AFX_DEFAULT_VOID(OnNcCalcSize(BOOL, NCCALCSIZE_PARAMS*))
AFX_DEFAULT_TYPED(BOOL, OnSetCursor(CWnd*, UINT, UINT))
AFX_DEFAULT_VOID(OnKeyDown(UINT, UINT, UINT))
AFX_DEFAULT_VOID(OnKeyUp(UINT, UINT, UINT))
AFX_DEFAULT_VOID(OnChar(UINT, UINT, UINT))
AFX_DEFAULT_VOID(OnSysKeyDown(UINT, UINT, UINT))
AFX_DEFAULT_VOID(OnSysKeyUp(UINT, UINT, UINT))
AFX_DEFAULT_VOID(OnSysChar(UINT, UINT, UINT))
AFX_DEFAULT_VOID(OnSysCommand(UINT, LPARAM))
AFX_DEFAULT_VOID(OnGetMinMaxInfo(MINMAXINFO*))
AFX_DEFAULT_VOID(OnWindowPosChanging(WINDOWPOS*))
AFX_DEFAULT_VOID(OnWindowPosChanged(WINDOWPOS*))
AFX_DEFAULT_VOID(OnHotKey(UINT, UINT, UINT))
AFX_DEFAULT_VOID(OnContextMenu(CWnd*, CPoint))
AFX_DEFAULT_VOID(OnDropFiles(HDROP))
AFX_DEFAULT_VOID(OnCaptureChanged(CWnd*))
AFX_DEFAULT_TYPED(BOOL, OnQueryEndSession())
AFX_DEFAULT_VOID(OnEndSession(BOOL))
AFX_DEFAULT_VOID(OnInitMenuPopup(CMenu*, UINT, BOOL))
AFX_DEFAULT_TYPED(UINT, OnGetDlgCode())
AFX_DEFAULT_TYPED(BOOL, OnCopyData(CWnd*, COPYDATASTRUCT*))
AFX_DEFAULT_TYPED(HCURSOR, OnQueryDragIcon())

namespace {
// Reflects the message being dispatched to its sender; true when it took it.
bool ReflectCurrent(CWnd* self, LRESULT* pResult) {
  // AfxWndProc stores every dispatched message here before calling the handler and restores the
  // previous one afterwards, so this is the message whose handler is running now.
  const MSG& m = AfxGetThreadState()->msgCur;
  // FALSE comes back when lParam is null, the sender has no permanent CWnd, the sender is this
  // window, or the sender's map has no reflected entry.
  return self->ReflectChildNotify(m.message, m.wParam, m.lParam, pResult) != FALSE;
}
}  // namespace

void CWnd::OnHScroll(UINT, UINT, CScrollBar*) {
  // The reflected result is thrown away; only whether the control took the message matters, and if
  // it did, the default scrolling is skipped.
  LRESULT r = 0;
  if (!ReflectCurrent(this, &r)) Default();
}

void CWnd::OnVScroll(UINT, UINT, CScrollBar*) {
  LRESULT r = 0;
  if (!ReflectCurrent(this, &r)) Default();
}

HBRUSH CWnd::OnCtlColor(CDC*, CWnd*, UINT) {
  LRESULT r = 0;
  // A reflected CTLCOLOR handler in the control supplies the brush through the result; without
  // one, the brush comes from the window's default procedure.
  if (ReflectCurrent(this, &r)) return reinterpret_cast<HBRUSH>(r);
  return reinterpret_cast<HBRUSH>(Default());
}

void CWnd::OnDrawItem(int, LPDRAWITEMSTRUCT) {
  LRESULT r = 0;
  // For an owner-drawn menu item, ReflectChildNotify hands this to the CMenu instead of a control.
  if (!ReflectCurrent(this, &r)) Default();
}

void CWnd::OnMeasureItem(int, LPMEASUREITEMSTRUCT) {
  LRESULT r = 0;
  if (!ReflectCurrent(this, &r)) Default();
}
