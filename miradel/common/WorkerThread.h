// Base of the library's worker threads (capture session, render channel).
// Derived classes override the destructor and Run only. Windows only.
#pragma once

#include <windows.h>

#include "ModuleThread.h"

class CWorkerThread {
 public:
  explicit CWorkerThread(const char* name);
  // Does not stop or wait for the thread: owners call Join first.
  virtual ~CWorkerThread();
  CWorkerThread(const CWorkerThread&) = delete;
  CWorkerThread& operator=(const CWorkerThread&) = delete;

  // Starts the thread unless one exists; TRUE when a thread exists afterwards.
  virtual BOOL Start();
  // When set, the thread deletes the object after Run returns.
  virtual int SetAutoDelete(int value);
  virtual DWORD Suspend();
  virtual DWORD Resume();
  virtual BOOL SetPriority(int priority);
  virtual BOOL GetExitCode(DWORD* code);
  // Waits for the thread to end and forgets it; Start may then start anew.
  virtual void Join();
  virtual unsigned Run();

  // True on the thread this object runs (which must never Join itself).
  bool IsWorkerThread() const;

  const char* Name() const { return m_name; }

 private:
  static unsigned __stdcall ThreadRoutine(void* object);

  volatile LONG m_autoDelete = 0;
  CModuleThread m_thread;
  char m_name[MAX_PATH];
};
