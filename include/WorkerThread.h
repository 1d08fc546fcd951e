// Base of the media libraries' worker threads (Miradel's capture session and
// render channels, Sonvel's engines and DirectSound devices): a thread that
// runs Run() and, with auto-delete set, destroys its object when Run returns.
// Derived classes override the destructor and Run only. Header-only, so each
// library's threads hold a reference to that library's own module (see
// ModuleThread.h). Windows only.
#pragma once

#include <windows.h>

#include "GbkText.h"
#include "ModuleThread.h"

class CWorkerThread {
 public:
  explicit CWorkerThread(const char* name = nullptr) {
    gbk::CopyBounded(m_szName, sizeof m_szName, name ? name : "No name");
  }
  // Does not stop or wait for the thread: owners call Join first.
  virtual ~CWorkerThread() {}
  CWorkerThread(const CWorkerThread&) = delete;
  CWorkerThread& operator=(const CWorkerThread&) = delete;

  // Starts the thread unless one exists; TRUE when a thread exists afterwards.
  virtual BOOL Start() { return m_thread.Start(&CWorkerThread::ThreadRoutine, this); }
  // When set, the thread deletes the object after Run returns.
  virtual int SetAutoDelete(int value) {
    InterlockedExchange(&m_nAutoDelete, value);
    return value;
  }
  // The Win32 calls of the same names on the thread; -1 or FALSE without one.
  virtual DWORD Suspend() { return m_thread.Handle() ? SuspendThread(m_thread.Handle()) : static_cast<DWORD>(-1); }
  virtual DWORD Resume() { return m_thread.Handle() ? ResumeThread(m_thread.Handle()) : static_cast<DWORD>(-1); }
  virtual BOOL SetPriority(int priority) {
    return m_thread.Handle() ? SetThreadPriority(m_thread.Handle(), priority) : FALSE;
  }
  virtual BOOL GetExitCode(DWORD* code) {
    return m_thread.Handle() && code ? GetExitCodeThread(m_thread.Handle(), code) : FALSE;
  }
  // Waits for the thread without time limit and forgets it; Start may then
  // start anew.
  virtual void Join() { m_thread.Join(); }
  virtual unsigned Run() { return 0; }

  // True on the thread this object runs (which must never Join itself).
  bool IsWorkerThread() const { return m_thread.IsCurrent(); }
  DWORD ThreadId() const { return m_thread.Id(); }
  const char* Name() const { return m_szName; }

 private:
  static unsigned __stdcall ThreadRoutine(void* object) {
    CWorkerThread* self = static_cast<CWorkerThread*>(object);
    const unsigned result = self->Run();
    if (self->m_nAutoDelete) delete self;
    return result;
  }

  volatile LONG m_nAutoDelete = 0;
  CModuleThread m_thread;
  char m_szName[MAX_PATH];
};
