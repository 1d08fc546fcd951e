// One worker thread of the library (a session, a receive loop, the
// keep-alive): started once, and joined by whoever stops it. Every loop polls
// its stop flag often, so a join ends within the bounded wait in practice; it
// waits on past the bound rather than kill a thread that may hold a lock.
// A join from the thread itself (a callback that stops its own session)
// lets the thread run on to its end.
#pragma once

#include "IFtSystem.h"

class CFtThreadSlot {
 public:
  explicit CFtThreadSlot(IFtSystem* system);
  ~CFtThreadSlot();
  bool IsReady() const { return m_lock != nullptr; }
  // False when a thread is already held or cannot be created.
  bool Start(void (*entry)(void*), void* argument);
  // Waits for the held thread (if any) and lets it go. True when there was one.
  bool Join();

 private:
  IFtSystem* m_system;
  IFtLock* m_lock;
  IFtThread* m_thread = nullptr;
};
