// Holds a critical section for the length of a block; a null section makes
// the lock do nothing. Windows only.
#pragma once

#include <windows.h>

class CScopedLock {
 public:
  explicit CScopedLock(CRITICAL_SECTION* section) : m_pSection(section) {
    if (m_pSection) EnterCriticalSection(m_pSection);
  }
  virtual ~CScopedLock() {
    if (m_pSection) LeaveCriticalSection(m_pSection);
  }
  CScopedLock(const CScopedLock&) = delete;
  CScopedLock& operator=(const CScopedLock&) = delete;

 private:
  CRITICAL_SECTION* m_pSection;
};
