#pragma once
#include <windows.h>

#include "ModuleThread.h"

// Base of the engines and of the DirectSound devices: a thread that runs Run()
// and, with auto-delete set, destroys its object when Run returns.
class NamedThread {
 public:
  explicit NamedThread(const char* name = nullptr, int value = 0);
  virtual ~NamedThread();
  NamedThread(const NamedThread&) = delete;
  NamedThread& operator=(const NamedThread&) = delete;

  // Starts the thread unless one exists; returns whether a thread exists.
  virtual int StartThread();
  virtual void SetAutoDelete(int on);
  virtual int SuspendThread();
  virtual int ResumeThread();
  virtual int SetThreadPriority(int priority);
  virtual int GetExitCodeThread(DWORD* code);
  // Waits for the thread without time limit and forgets it.
  virtual void StopThread();
  virtual int Run();

  const char* Name() const { return name_; }
  DWORD ThreadId() const { return thread_.Id(); }

 private:
  static unsigned __stdcall ThreadBody(void* self);

  int autoDelete_ = 0;
  CModuleThread thread_;
  char name_[260];
  int value_;
};

// Enters a critical section for the life of the object (nothing for null).
class ScopedLock {
 public:
  explicit ScopedLock(CRITICAL_SECTION* section) : section_(section) {
    if (section_) EnterCriticalSection(section_);
  }
  ~ScopedLock() {
    if (section_) LeaveCriticalSection(section_);
  }
  ScopedLock(const ScopedLock&) = delete;
  ScopedLock& operator=(const ScopedLock&) = delete;

 private:
  CRITICAL_SECTION* section_;
};
