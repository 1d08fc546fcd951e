/*
 * Keeps at most one thread per slot behind its lock. Start refuses while a thread is held, and
 * Join takes the thread out under the lock before waiting, so two joins never wait on or delete
 * the same thread.
 */
#include "FtThreadSlot.h"

namespace {
const int kStopPolls = 15;
const uint32_t kStopPollMs = 20;
}  // namespace

CFtThreadSlot::CFtThreadSlot(IFtSystem* system) : m_system(system), m_lock(system->CreateLock()) {}

CFtThreadSlot::~CFtThreadSlot() {
  if (m_lock) Join();
  delete m_lock;
}

// A slot whose lock could not be made (IsReady false) holds no thread.
bool CFtThreadSlot::Start(void (*entry)(void*), void* argument) {
  if (!m_lock) return false;
  CFtLockGuard guard(m_lock);
  if (m_thread) return false;
  m_thread = m_system->StartThread(entry, argument);
  return m_thread != nullptr;
}

bool CFtThreadSlot::Join() {
  if (!m_lock) return false;
  IFtThread* thread = nullptr;
  {
    CFtLockGuard guard(m_lock);
    thread = m_thread;
    m_thread = nullptr;
  }
  if (!thread) return false;
  if (!thread->IsCurrent()) {
    bool ended = false;
    // The join polls fifteen times at 20 ms (300 ms in all), then waits 1 s at a time until the
    // thread ends.
    for (int i = 0; i < kStopPolls && !ended; ++i) ended = thread->WaitExit(kStopPollMs);
    while (!ended) ended = thread->WaitExit(1000);
  }
  delete thread;
  return true;
}
