// The permanent window map (process-wide, shared by every module through this
// DLL), the per-thread state with its temporary wrappers, and the creation
// hook that attaches a CWnd to its window before the first message.
#include "AfxInternal.h"
#include "AfxControls.h"
#include "AfxGdi.h"
#include "AfxMenu.h"

#include <mutex>

namespace {

// Maps each window handle to the one CWnd that owns it; the mutex guards it because any thread may
// look up or change it.
struct CPermanentMap {
  std::mutex lock;
  std::unordered_map<HWND, CWnd*> wnds;
};

CPermanentMap& Permanent() {
  static CPermanentMap* map = new CPermanentMap;  // never destroyed: windows may outlive static teardown
  return *map;
}

thread_local tagAfxThreadState* t_state = nullptr;

// IME windows may be created on the thread while a CWnd waits for its window; they are skipped so
// they do not take it.
bool IsImeClass(HWND hWnd) {
  char cls[32] = {};
  ::GetClassNameA(hWnd, cls, sizeof(cls));
  return lstrcmpiA(cls, "ime") == 0 || lstrcmpiA(cls, "MSCTFIME UI") == 0;
}

// Only the first non-IME window created while pWndInit is set is taken; clearing pWndInit keeps
// windows created later in that creation from also being attached.
LRESULT CALLBACK CreationHook(int code, WPARAM wParam, LPARAM lParam) {
  tagAfxThreadState* ts = AfxGetThreadState();
  if (code == HCBT_CREATEWND && ts->pWndInit) {
    HWND hWnd = reinterpret_cast<HWND>(wParam);
    if (!IsImeClass(hWnd)) {
      CWnd* pWnd = ts->pWndInit;
      ts->pWndInit = nullptr;
      pWnd->Attach(hWnd);
      // The window procedure is swapped before any message past creation; the old one is kept for
      // forwarding unless it is AfxWndProc itself, which would forward to itself.
      WNDPROC old = reinterpret_cast<WNDPROC>(
          ::SetWindowLongPtrA(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CWnd::AfxWndProc)));
      if (old != &CWnd::AfxWndProc) pWnd->m_pfnSuper = old;
      AfxGuard("PreSubclassWindow", [&] { pWnd->PreSubclassWindow(); });
    }
  }
  // Every hook code is passed on to the next hook, whatever this hook did.
  return ::CallNextHookEx(ts->hHookCreate, code, wParam, lParam);
}

}  // namespace

tagAfxThreadState* AfxGetThreadState() {
  if (!t_state) t_state = new tagAfxThreadState;  // one per thread, kept for its life
  return t_state;
}

CCreateHookScope::CCreateHookScope(CWnd* pWnd) {
  tagAfxThreadState* ts = AfxGetThreadState();
  // The previous pending window is saved so a nested creation restores it on exit.
  m_pOld = ts->pWndInit;
  ts->pWndInit = pWnd;
  // Only the first scope on the thread installs the hook and only the last one to end removes it.
  if (ts->nHookUsers++ == 0)
    ts->hHookCreate = ::SetWindowsHookExA(WH_CBT, CreationHook, nullptr, ::GetCurrentThreadId());
}

CCreateHookScope::~CCreateHookScope() {
  tagAfxThreadState* ts = AfxGetThreadState();
  ts->pWndInit = m_pOld;
  if (--ts->nHookUsers == 0 && ts->hHookCreate) {
    ::UnhookWindowsHookEx(ts->hHookCreate);
    ts->hHookCreate = nullptr;
  }
}

CWnd* CWnd::FromHandlePermanent(HWND hWnd) {
  if (!hWnd) return nullptr;
  CPermanentMap& pm = Permanent();
  std::lock_guard<std::mutex> guard(pm.lock);
  auto it = pm.wnds.find(hWnd);
  return it == pm.wnds.end() ? nullptr : it->second;
}

// Without a permanent owner a per-thread temporary wrapper is returned; it is freed by
// AfxDeleteTempObjects, so the pointer must not be kept.
CWnd* CWnd::FromHandle(HWND hWnd) {
  if (!hWnd) return nullptr;
  if (CWnd* p = FromHandlePermanent(hWnd)) return p;
  return AfxGetThreadState()->tempWnds.Get(hWnd, [](HWND h) {
    CWnd* p = new CWnd;
    p->m_hWnd = h;
    return p;
  });
}

void CWnd::DeleteTempMap() { AfxDeleteTempObjects(); }

void CWnd::AttachPermanent(HWND hWnd) {
  CPermanentMap& pm = Permanent();
  std::lock_guard<std::mutex> guard(pm.lock);
  // Overwrites any existing entry; Attach checks first that no other object owns the handle.
  pm.wnds[hWnd] = this;
  m_hWnd = hWnd;
}

void CWnd::DetachPermanent() {
  if (!m_hWnd) return;
  CPermanentMap& pm = Permanent();
  std::lock_guard<std::mutex> guard(pm.lock);
  auto it = pm.wnds.find(m_hWnd);
  // The entry is erased only if it still points to this object, so a newer owner of the same
  // handle keeps its entry.
  if (it != pm.wnds.end() && it->second == this) pm.wnds.erase(it);
  m_hWnd = nullptr;
}

BOOL CWnd::Attach(HWND hWnd) {
  if (!hWnd || m_hWnd || FromHandlePermanent(hWnd)) return FALSE;
  AttachPermanent(hWnd);
  return TRUE;
}

HWND CWnd::Detach() {
  HWND h = m_hWnd;
  DetachPermanent();
  m_pfnSuper = nullptr;
  return h;
}

BOOL CWnd::SubclassWindow(HWND hWnd) {
  if (!Attach(hWnd)) return FALSE;
  // PreSubclassWindow runs before the procedure is swapped.
  PreSubclassWindow();
  WNDPROC old = reinterpret_cast<WNDPROC>(
      ::SetWindowLongPtrA(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CWnd::AfxWndProc)));
  // SetWindowLongPtr returns zero on failure, so the attach is undone.
  if (!old) {
    Detach();
    return FALSE;
  }
  if (old != &CWnd::AfxWndProc) m_pfnSuper = old;
  return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent) {
  HWND hCtl = ::GetDlgItem(pParent->GetSafeHwnd(), static_cast<int>(nID));
  return hCtl ? SubclassWindow(hCtl) : FALSE;
}

HWND CWnd::UnsubclassWindow() {
  if (!m_hWnd) return nullptr;
  // Without a saved procedure the window keeps AfxWndProc.
  if (m_pfnSuper) ::SetWindowLongPtrA(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
  return Detach();
}

void AfxGetHandleMapCounts(int* pnPermanent, int* pnTemporary) {
  if (pnPermanent) {
    CPermanentMap& pm = Permanent();
    std::lock_guard<std::mutex> guard(pm.lock);
    *pnPermanent = static_cast<int>(pm.wnds.size());
  }
  if (pnTemporary) *pnTemporary = static_cast<int>(AfxGetThreadState()->tempWnds.map.size());
}

void AfxDeleteTempObjects() {
  tagAfxThreadState* ts = AfxGetThreadState();
  // Each handle is cleared before delete so the destructors do not destroy or free the borrowed
  // handles.
  ts->tempWnds.Clear([](CWnd* p) { p->m_hWnd = nullptr; delete p; });
  ts->tempDCs.Clear([](CDC* p) { p->m_hDC = nullptr; p->m_hAttribDC = nullptr; delete p; });
  ts->tempGdi.Clear([](CGdiObject* p) { p->m_hObject = nullptr; delete p; });
  ts->tempMenus.Clear([](CMenu* p) { p->m_hMenu = nullptr; delete p; });
  ts->tempImageLists.Clear([](CImageList* p) { p->m_hImageList = nullptr; delete p; });
}

void AfxIdleCleanup() {
  // Only the outermost loop frees temporaries: a handler running a nested
  // loop may still hold a temporary pointer.
  if (AfxGetThreadState()->nLoopDepth <= 1) AfxDeleteTempObjects();
}

CDC* CDC::FromHandle(HDC hDC) {
  if (!hDC) return nullptr;
  return AfxGetThreadState()->tempDCs.Get(hDC, [](HDC h) {
    CDC* p = new CDC;
    p->m_hDC = p->m_hAttribDC = h;
    return p;
  });
}

CGdiObject* CGdiObject::FromHandle(HGDIOBJ hObject) {
  if (!hObject) return nullptr;
  // Every wrapper class adds no data, so one temporary serves as any of them.
  return AfxGetThreadState()->tempGdi.Get(hObject, [](HGDIOBJ h) {
    CGdiObject* p = new CGdiObject;
    p->m_hObject = h;
    return p;
  });
}

CImageList* CImageList::FromHandle(HIMAGELIST h) {
  if (!h) return nullptr;
  return AfxGetThreadState()->tempImageLists.Get(h, [](HIMAGELIST hl) {
    CImageList* p = new CImageList;
    p->m_hImageList = hl;
    return p;
  });
}
