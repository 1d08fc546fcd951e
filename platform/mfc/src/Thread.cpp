// Worker threads started with AfxBeginThread.
#include "AfxInternal.h"

#include <cerrno>
#include <process.h>

namespace {

// The thread state points at the object while the procedure runs, which is what AfxEndThread reads
// back.
unsigned __stdcall ThreadEntry(void* param) {
  CWinThread* thread = static_cast<CWinThread*>(param);
  AfxGetThreadState()->pThread = thread;
  // code stays -1 unless the procedure returns a value through the guard.
  UINT code = static_cast<UINT>(-1);
  AfxGuard("thread procedure", [&] { code = thread->m_pfnThreadProc(thread->m_pThreadParams); });
  AfxGetThreadState()->pThread = nullptr;
  AfxDeleteTempObjects();
  if (thread->m_bAutoDelete) delete thread;
  return code;
}

}  // namespace

CWinThread* AfxBeginThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam, int nPriority, UINT nStackSize,
                           DWORD dwCreateFlags, LPSECURITY_ATTRIBUTES lpSecurityAttrs) {
  // Without a procedure no object is allocated and null is returned.
  if (!pfnThreadProc) return nullptr;
  CWinThread* thread = new CWinThread;
  thread->m_pfnThreadProc = pfnThreadProc;
  thread->m_pThreadParams = pParam;
  unsigned id = 0;
  // Started suspended so the object is complete before the thread can end and delete it.
  uintptr_t h = _beginthreadex(lpSecurityAttrs, nStackSize, ThreadEntry, thread, CREATE_SUSPENDED, &id);
  // _beginthreadex returns 0 on failure and sets errno. The object never reached a running thread,
  // so it is freed here.
  if (!h) {
    AfxLog("AfxBeginThread: the thread could not be started (errno %d)", errno);
    delete thread;
    return nullptr;
  }
  thread->m_hThread = reinterpret_cast<HANDLE>(h);
  thread->m_nThreadID = id;
  ::SetThreadPriority(thread->m_hThread, nPriority);
  // A caller asking for CREATE_SUSPENDED gets the thread still suspended and must resume it.
  if (!(dwCreateFlags & CREATE_SUSPENDED)) ::ResumeThread(thread->m_hThread);
  return thread;
}

// _endthreadex does not return, so the thread state, temporary objects and auto-delete object are
// handled here instead of in ThreadEntry.
void AfxEndThread(UINT nExitCode, BOOL bDelete) {
  tagAfxThreadState* ts = AfxGetThreadState();
  CWinThread* thread = ts->pThread;
  ts->pThread = nullptr;
  AfxDeleteTempObjects();
  if (thread && bDelete && thread->m_bAutoDelete) delete thread;
  _endthreadex(nExitCode);
}
