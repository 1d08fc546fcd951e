// The layer's message loops: the application's Run and the modal loop. Both
// give every message to PreTranslateMessage of its window and that window's
// parents before dispatching it.
#include "AfxInternal.h"

BOOL AfxPreTranslateMessage(MSG* pMsg) {
  for (HWND h = pMsg->hwnd; h;) {
    CWnd* pWnd = CWnd::FromHandlePermanent(h);
    if (pWnd && pWnd->PreTranslateMessage(pMsg)) return TRUE;
    if (!(::GetWindowLongA(h, GWL_STYLE) & WS_CHILD)) break;
    h = ::GetParent(h);
  }
  CWinThread* thread = AfxGetThreadState()->pThread;
  if (!thread) thread = AfxGetApp();
  return thread && thread->PreTranslateMessage(pMsg);
}

bool AfxPumpOne(bool bRepostQuit, int* pQuitCode) {
  MSG msg;
  BOOL got = ::GetMessageA(&msg, nullptr, 0, 0);
  if (got == 0) {
    if (pQuitCode) *pQuitCode = static_cast<int>(msg.wParam);
    if (bRepostQuit) ::PostQuitMessage(static_cast<int>(msg.wParam));
    return false;
  }
  if (got == -1) return true;
  if (AfxTakeTypedText(msg)) return true;
  bool taken = false;
  AfxGuard("PreTranslateMessage", [&] { taken = AfxPreTranslateMessage(&msg) != FALSE; });
  if (!taken) {
    ::TranslateMessage(&msg);
    ::DispatchMessageA(&msg);
  }
  return true;
}

BOOL AfxPumpMessage() { return AfxPumpOne(true, nullptr) ? TRUE : FALSE; }

BOOL CWnd::ContinueModal() { return !m_bModalEnded && m_hWnd && ::IsWindow(m_hWnd); }

void CWnd::EndModalLoop(int nResult) {
  m_nModalResult = nResult;
  m_bModalEnded = true;
  if (m_hWnd) ::PostMessageA(m_hWnd, WM_NULL, 0, 0);  // wakes the loop
}

int CWnd::RunModalLoop(DWORD) {
  tagAfxThreadState* ts = AfxGetThreadState();
  // A modal window that is not visible yet is shown once the queue is empty.
  bool showOnIdle = !(GetStyle() & WS_VISIBLE);
  m_bInModalLoop = true;
  ++ts->nLoopDepth;
  for (;;) {
    if (!ContinueModal()) break;
    MSG peek;
    if (!::PeekMessageA(&peek, nullptr, 0, 0, PM_NOREMOVE)) {
      if (showOnIdle) {
        showOnIdle = false;
        ::ShowWindow(m_hWnd, SW_SHOWNORMAL);
        ::UpdateWindow(m_hWnd);
      }
      AfxIdleCleanup();
      if (!ContinueModal()) break;
    }
    int quitCode = 0;
    if (!AfxPumpOne(true, &quitCode)) {
      // WM_QUIT ends this loop and, posted again, the loops outside it.
      m_nModalResult = -1;
      break;
    }
  }
  --ts->nLoopDepth;
  m_bInModalLoop = false;
  return m_nModalResult;
}

BOOL CWinThread::PreTranslateMessage(MSG*) { return FALSE; }

BOOL CWinThread::OnIdle(LONG lCount) {
  if (lCount == 0) AfxIdleCleanup();
  return FALSE;
}

int CWinThread::Run() {
  tagAfxThreadState* ts = AfxGetThreadState();
  ++ts->nLoopDepth;
  LONG idleCount = 0;
  for (;;) {
    MSG peek;
    while (!::PeekMessageA(&peek, nullptr, 0, 0, PM_NOREMOVE)) {
      bool more = false;
      AfxGuard("OnIdle", [&] { more = OnIdle(idleCount++) != FALSE; });
      if (!more) break;
    }
    int quitCode = 0;
    if (!AfxPumpOne(false, &quitCode)) {
      m_nExitCode = quitCode;
      break;
    }
    idleCount = 0;
  }
  --ts->nLoopDepth;
  return ExitInstance();
}
