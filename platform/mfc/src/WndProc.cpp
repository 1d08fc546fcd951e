// The window procedure of the layer's windows: C++ exceptions stop here, the
// message goes through the message maps (with command and notification
// routing and reflection to the sending control) and WM_NCDESTROY detaches
// the window from its object.
#include "AfxInternal.h"
#include "AfxGdi.h"
#include "AfxMenu.h"

namespace {

// The check on m_hWnd skips all of the cleanup when a handler has already detached this object or
// attached it to another handle.
void FinishNcDestroy(CWnd* pWnd, HWND hWnd) {
  if (pWnd->m_hWnd != hWnd) return;
  WNDPROC current = reinterpret_cast<WNDPROC>(::GetWindowLongPtrA(hWnd, GWLP_WNDPROC));
  // The previous procedure is put back only if AfxWndProc is still installed; if a later subclass
  // replaced it, that chain is left as it is.
  if (current == &CWnd::AfxWndProc && pWnd->m_pfnSuper)
    ::SetWindowLongPtrA(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(pWnd->m_pfnSuper));
  // After Detach, FromHandlePermanent no longer finds the object, and both main-window pointers
  // are cleared so neither keeps pointing at it.
  pWnd->Detach();
  if (CWinApp* app = AfxGetApp()) {
    if (app->m_pMainWnd == pWnd) app->m_pMainWnd = nullptr;
  }
  tagAfxThreadState* ts = AfxGetThreadState();
  if (ts->pThread && ts->pThread->m_pMainWnd == pWnd) ts->pThread->m_pMainWnd = nullptr;
  // PostNcDestroy runs last and may free the object, so nothing after it touches pWnd; AfxGuard
  // keeps an exception from leaving the callback.
  AfxGuard("PostNcDestroy", [&] { pWnd->PostNcDestroy(); });
}

}  // namespace

LRESULT CALLBACK CWnd::AfxWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // The message id is looked up once per process. It is answered before the object lookup, so
  // windows without a permanent CWnd answer it too.
  static const UINT probe = AfxLayoutProbeMessage();
  if (probe && message == probe) return AfxAnswerLayoutProbe(hWnd, wParam, lParam);
  CWnd* pWnd = FromHandlePermanent(hWnd);
  // Messages for a window with no permanent object, such as those that arrive before it is
  // attached, get only the system default.
  if (!pWnd) return ::DefWindowProcA(hWnd, message, wParam, lParam);

  tagAfxThreadState* ts = AfxGetThreadState();
  // Saved and restored at the end, because a handler can send another message. Without the
  // restore, the outer handler's Default() would replay the inner message.
  MSG old = ts->msgCur;
  ts->msgCur.hwnd = hWnd;
  ts->msgCur.message = message;
  ts->msgCur.wParam = wParam;
  ts->msgCur.lParam = lParam;

  LRESULT result = 0;
  // An exception that unwound into the system's frames would end the process.
  if (!AfxGuard("window procedure", [&] { result = pWnd->WindowProc(message, wParam, lParam); })) {
    AfxLog("  (message 0x%04X to window %p)", message, static_cast<void*>(hWnd));
    // After an exception, WM_CREATE gets -1 so creation fails; every other message gets 0.
    result = message == WM_CREATE ? -1 : 0;
  }
  // Runs whether or not WindowProc threw, so the window is always detached from its object on
  // WM_NCDESTROY.
  if (message == WM_NCDESTROY) FinishNcDestroy(pWnd, hWnd);
  ts->msgCur = old;
  return result;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  // The default procedure runs only when no map entry, routing or reflection took the message.
  if (!OnWndMsg(message, wParam, lParam, &result)) result = DefWindowProc(message, wParam, lParam);
  return result;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // In a subclassed window, AfxTakeSentText gets the first look at each message. When it takes
  // one, 0 is returned and the superclass procedure never sees it.
  if (m_pfnSuper && AfxTakeSentText(m_hWnd, message, wParam, lParam)) return 0;
  if (m_pfnSuper) return ::CallWindowProcA(m_pfnSuper, m_hWnd, message, wParam, lParam);
  return ::DefWindowProcA(m_hWnd, message, wParam, lParam);
}

// The replayed message is msgCur, not the handler's parameters; outside a dispatch this is
// whatever msgCur holds at the time.
LRESULT CWnd::Default() {
  const MSG& m = AfxGetThreadState()->msgCur;
  return DefWindowProc(m.message, m.wParam, m.lParam);
}

// The pointer stays the same, but what it points to changes with every dispatch and is put back
// when a nested dispatch returns.
const MSG* CWnd::GetCurrentMessage() { return &AfxGetThreadState()->msgCur; }

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (message == WM_COMMAND) {
    // A handled WM_COMMAND always reports 1 as its result.
    if (!OnCommand(wParam, lParam)) return FALSE;
    *pResult = 1;
    return TRUE;
  }
  if (message == WM_NOTIFY) {
    LRESULT r = 0;
    // A null lParam is left to the default procedure, so OnNotify never reads a missing NMHDR.
    if (!lParam || !OnNotify(wParam, lParam, &r)) return FALSE;
    *pResult = r;
    return TRUE;
  }
  tagAfxMsg m{message, wParam, lParam, 0};
  // The six CTLCOLOR messages are consecutive; WM_CTLCOLOREDIT (0x0133), for example, gives
  // m.result = 0x0133 - 0x0132 = 1.
  if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) {
    // One entry serves all WM_CTLCOLOR* messages; the kind travels in m.result.
    m.message = AFX_WM_CTLCOLOR;
    m.result = message - WM_CTLCOLORMSGBOX;
    if (DispatchToMap(m)) {
      *pResult = m.result;
      return TRUE;
    }
    // If the parent's map has no entry, the control that sent the message gets it reflected.
    return ReflectChildNotify(message, wParam, lParam, pResult);
  }
  // The parent's own map wins; only the owner-draw and scroll messages below fall back to
  // reflection.
  if (DispatchToMap(m)) {
    *pResult = m.result;
    return TRUE;
  }
  switch (message) {
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_COMPAREITEM:
    case WM_DELETEITEM:
      return ReflectChildNotify(message, wParam, lParam, pResult);
    case WM_HSCROLL:
    case WM_VSCROLL:
      // Scroll messages from the window's own scroll bars carry a null lParam, so there is no
      // control to reflect them to.
      return lParam ? ReflectChildNotify(message, wParam, lParam, pResult) : FALSE;
    default:
      return FALSE;
  }
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  HWND hCtl = reinterpret_cast<HWND>(lParam);
  // A command from a control goes to the control first, and only then to this window's map. This
  // is the opposite order from the owner-draw messages. Menu and accelerator commands have lParam
  // 0 and go straight to the map.
  if (hCtl) {
    LRESULT r = 0;
    if (ReflectChildNotify(WM_COMMAND, wParam, lParam, &r)) return TRUE;
  }
  tagAfxMsg m{WM_COMMAND, wParam, lParam, 0};
  return DispatchToMap(m);
}

BOOL CWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  // The sending control's reflected handler takes precedence over this window's ON_NOTIFY entries.
  if (ReflectChildNotify(WM_NOTIFY, wParam, lParam, pResult)) return TRUE;
  tagAfxMsg m{WM_NOTIFY, wParam, lParam, 0};
  if (!DispatchToMap(m)) return FALSE;
  *pResult = m.result;
  return TRUE;
}

namespace {

// The control a notification came from, or null.
HWND SenderOf(HWND hParent, UINT message, WPARAM wParam, LPARAM lParam) {
  // Each case reads the sender from the message's own structure; lParam is non-null here, because
  // ReflectChildNotify checked it.
  switch (message) {
    case WM_COMMAND:
      return reinterpret_cast<HWND>(lParam);
    case WM_NOTIFY:
      return reinterpret_cast<const NMHDR*>(lParam)->hwndFrom;
    case WM_DRAWITEM: {
      auto* dis = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      // For menu items, hwndItem holds an HMENU, not a window, so no control is named.
      return dis->CtlType == ODT_MENU ? nullptr : dis->hwndItem;
    }
    case WM_MEASUREITEM: {
      auto* mis = reinterpret_cast<const MEASUREITEMSTRUCT*>(lParam);
      // MEASUREITEMSTRUCT carries no window handle, so the control is found by its id among
      // hParent's children.
      return mis->CtlType == ODT_MENU ? nullptr : ::GetDlgItem(hParent, static_cast<int>(mis->CtlID));
    }
    case WM_COMPAREITEM:
      return reinterpret_cast<const COMPAREITEMSTRUCT*>(lParam)->hwndItem;
    case WM_DELETEITEM:
      return reinterpret_cast<const DELETEITEMSTRUCT*>(lParam)->hwndItem;
    default:
      if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) return reinterpret_cast<HWND>(lParam);
      if (message == WM_HSCROLL || message == WM_VSCROLL) return reinterpret_cast<HWND>(lParam);
      (void)wParam;
      return nullptr;
  }
}

}  // namespace

BOOL CWnd::ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  // The early return on a null lParam keeps SenderOf and the menu branches from dereferencing a
  // null structure.
  if (!lParam) return FALSE;
  if (message == WM_DRAWITEM || message == WM_MEASUREITEM) {
    // Owner-drawn menu items go to the CMenu that owns the menu.
    if (message == WM_DRAWITEM) {
      auto* dis = reinterpret_cast<LPDRAWITEMSTRUCT>(lParam);
      if (dis->CtlType == ODT_MENU) {
        // The DRAWITEMSTRUCT names the menu in hwndItem; an unmapped menu is left to the default
        // handling.
        CMenu* menu = CMenu::FromHandlePermanent(reinterpret_cast<HMENU>(dis->hwndItem));
        if (!menu) return FALSE;
        menu->DrawItem(dis);
        *pResult = TRUE;
        return TRUE;
      }
    } else {
      auto* mis = reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam);
      if (mis->CtlType == ODT_MENU) {
        // The item's menu is not named; ask the menus of this window.
        CMenu* menu = CMenu::FromHandlePermanent(::GetMenu(m_hWnd));
        if (!menu) return FALSE;
        menu->MeasureItem(mis);
        *pResult = TRUE;
        return TRUE;
      }
    }
  }
  CWnd* child = FromHandlePermanent(SenderOf(m_hWnd, message, wParam, lParam));
  // Refusing this window itself keeps a window's own message from being reflected back into it.
  if (!child || child == this) return FALSE;
  return child->OnChildNotify(message, wParam, lParam, pResult);
}

BOOL CWnd::ReflectLastMsg(HWND hWndChild, LRESULT* pResult) {
  CWnd* child = FromHandlePermanent(hWndChild);
  if (!child) return FALSE;
  const MSG& m = AfxGetThreadState()->msgCur;
  LRESULT r = 0;
  // Callers may pass a null pResult; the local r then receives the result, which is discarded.
  return child->OnChildNotify(m.message, m.wParam, m.lParam, pResult ? pResult : &r);
}

BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  // The offset lets a control's map tell a reflected message from the same message sent to it
  // directly; CTLCOLOR messages share one entry, as in OnWndMsg.
  tagAfxMsg m{AFX_WM_REFLECT_BASE + message, wParam, lParam, 0};
  if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) {
    m.message = AFX_WM_REFLECT_BASE + AFX_WM_CTLCOLOR;
    m.result = message - WM_CTLCOLORMSGBOX;
  }
  if (!DispatchToMap(m)) return FALSE;
  if (pResult) *pResult = m.result;
  return TRUE;
}

// The base filters nothing; derived windows return TRUE to keep a message from being dispatched.
BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }
