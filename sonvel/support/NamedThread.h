#pragma once
#include <windows.h>

#include "WorkerThread.h"

// Base of the engines and of the DirectSound devices: a thread that runs Run()
// and, with auto-delete set, destroys its object when Run returns. It is the
// media libraries' worker thread base under the names this library's engine
// table gives its slots (the same slots in the same order, so the table keeps
// its layout). Each name below calls the base's own operation, never an
// override of it: a device's Start is its own, not the thread's.
class NamedThread : public CWorkerThread {
 public:
  explicit NamedThread(const char* name = nullptr, int value = 0) : CWorkerThread(name), value_(value) {}

  // Starts the thread unless one exists; returns whether a thread exists.
  int StartThread() { return CWorkerThread::Start(); }
  int SuspendThread() { return static_cast<int>(CWorkerThread::Suspend()); }
  int ResumeThread() { return static_cast<int>(CWorkerThread::Resume()); }
  int SetThreadPriority(int priority) { return CWorkerThread::SetPriority(priority); }
  int GetExitCodeThread(DWORD* code) { return CWorkerThread::GetExitCode(code); }
  // Waits for the thread without time limit and forgets it.
  void StopThread() { CWorkerThread::Join(); }

  // The integer given at creation.
  int Value() const { return value_; }

 private:
  int value_;
};
