// Holds a critical section for the length of a block; a null section makes
// the lock do nothing. Windows only.
#pragma once

#include <windows.h>

class CScopedLock {
 public:
  explicit CScopedLock(CRITICAL_SECTION* section) : m_section(section) {
    if (m_section) EnterCriticalSection(m_section);
  }
  virtual ~CScopedLock() {
    if (m_section) LeaveCriticalSection(m_section);
  }
  CScopedLock(const CScopedLock&) = delete;
  CScopedLock& operator=(const CScopedLock&) = delete;

 private:
  CRITICAL_SECTION* m_section;
};
