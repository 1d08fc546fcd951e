// Synchronisation objects.
#include "AfxSync.h"

// The handle is closed only if one was created, so an object whose Create call failed is still
// destroyed without error.
CSyncObject::~CSyncObject() {
  if (m_hObject) ::CloseHandle(m_hObject);
}

// A null handle gives FALSE without waiting. Any wait result other than WAIT_OBJECT_0 also gives
// FALSE, including a timeout or an abandoned mutex.
BOOL CSyncObject::Lock(DWORD dwTimeout) {
  return m_hObject && ::WaitForSingleObject(m_hObject, dwTimeout) == WAIT_OBJECT_0;
}

CCriticalSection::CCriticalSection() { ::InitializeCriticalSection(&m_sect); }
CCriticalSection::~CCriticalSection() { ::DeleteCriticalSection(&m_sect); }

// The timeout is ignored: EnterCriticalSection blocks until the section is free, so this always
// reports success.
BOOL CCriticalSection::Lock(DWORD) {
  ::EnterCriticalSection(&m_sect);
  return TRUE;
}

BOOL CCriticalSection::Unlock() {
  ::LeaveCriticalSection(&m_sect);
  return TRUE;
}

// bInitiallyOwn is passed as the event's initial signalled state.
CEvent::CEvent(BOOL bInitiallyOwn, BOOL bManualReset, LPCSTR lpszName, LPSECURITY_ATTRIBUTES lpsa) {
  m_hObject = ::CreateEventA(lpsa, bManualReset, bInitiallyOwn, lpszName);
}
BOOL CEvent::SetEvent() { return ::SetEvent(m_hObject); }
BOOL CEvent::ResetEvent() { return ::ResetEvent(m_hObject); }
BOOL CEvent::PulseEvent() { return ::PulseEvent(m_hObject); }

CMutex::CMutex(BOOL bInitiallyOwn, LPCSTR lpszName, LPSECURITY_ATTRIBUTES lpsa) {
  m_hObject = ::CreateMutexA(lpsa, bInitiallyOwn, lpszName);
}
BOOL CMutex::Unlock() { return ::ReleaseMutex(m_hObject); }

CSemaphore::CSemaphore(LONG lInitialCount, LONG lMaxCount, LPCSTR pstrName, LPSECURITY_ATTRIBUTES lpsa) {
  m_hObject = ::CreateSemaphoreA(lpsa, lInitialCount, lMaxCount, pstrName);
}
BOOL CSemaphore::Unlock(LONG lCount, LPLONG lprevCount) { return ::ReleaseSemaphore(m_hObject, lCount, lprevCount); }

CSingleLock::CSingleLock(CSyncObject* pObject, BOOL bInitialLock) : m_pObject(pObject) {
  if (bInitialLock) Lock();
}

CSingleLock::~CSingleLock() { Unlock(); }

// A second Lock while held, or a lock with no object, returns the current state without waiting
// again.
BOOL CSingleLock::Lock(DWORD dwTimeOut) {
  if (!m_pObject || m_bAcquired) return m_bAcquired;
  m_bAcquired = m_pObject->Lock(dwTimeOut);
  return m_bAcquired;
}

// The object is released only if this lock acquired it, so the destructor may call this after an
// explicit Unlock.
BOOL CSingleLock::Unlock() {
  if (m_pObject && m_bAcquired) {
    m_pObject->Unlock();
    m_bAcquired = FALSE;
  }
  return TRUE;
}
