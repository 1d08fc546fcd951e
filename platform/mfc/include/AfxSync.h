// Synchronisation objects over the kernel's: critical section, event, mutex,
// semaphore, and CSingleLock that holds one of them for a scope.
#pragma once

#include "AfxDefs.h"

// Wraps kernel synchronisation objects behind one interface: each derived class stores its kernel
// object in m_hObject and supplies Unlock, while Lock is virtual with a timeout in milliseconds.
// CCriticalSection overrides Lock as well and keeps its state in an embedded CRITICAL_SECTION
// instead. CSingleLock holds a pointer to one such object and records in m_bAcquired whether it
// holds it, so IsLocked reflects only locks taken through that CSingleLock. Copying is deleted for
// the base class and for CSingleLock.
class VESK_AFX_API CSyncObject {
 public:
  virtual ~CSyncObject();
  virtual BOOL Lock(DWORD dwTimeout = INFINITE);
  virtual BOOL Unlock() = 0;
  operator HANDLE() const { return m_hObject; }
  // Null by default; operator HANDLE returns this field unchanged, so an object that stored no
  // handle yields null.
  HANDLE m_hObject = nullptr;

 protected:
  CSyncObject() = default;
  CSyncObject(const CSyncObject&) = delete;
  CSyncObject& operator=(const CSyncObject&) = delete;
};

class VESK_AFX_API CCriticalSection : public CSyncObject {
 public:
  CCriticalSection();
  ~CCriticalSection() override;
  BOOL Lock(DWORD dwTimeout = INFINITE) override;  // the timeout is not used
  BOOL Unlock() override;
  operator CRITICAL_SECTION*() { return &m_sect; }
  CRITICAL_SECTION m_sect;
};

class VESK_AFX_API CEvent : public CSyncObject {
 public:
  CEvent(BOOL bInitiallyOwn = FALSE, BOOL bManualReset = FALSE, LPCSTR lpszName = nullptr,
         LPSECURITY_ATTRIBUTES lpsaAttribute = nullptr);
  BOOL SetEvent();
  BOOL ResetEvent();
  BOOL PulseEvent();
  // An event has nothing to release, so Unlock only reports success, which lets an event be held
  // through CSingleLock like the other objects.
  BOOL Unlock() override { return TRUE; }
};

class VESK_AFX_API CMutex : public CSyncObject {
 public:
  CMutex(BOOL bInitiallyOwn = FALSE, LPCSTR lpszName = nullptr, LPSECURITY_ATTRIBUTES lpsa = nullptr);
  BOOL Unlock() override;
};

class VESK_AFX_API CSemaphore : public CSyncObject {
 public:
  CSemaphore(LONG lInitialCount = 1, LONG lMaxCount = 1, LPCSTR pstrName = nullptr,
             LPSECURITY_ATTRIBUTES lpsaAttributes = nullptr);
  // Releases one count and discards the previous count.
  BOOL Unlock() override { return Unlock(1, nullptr); }
  BOOL Unlock(LONG lCount, LPLONG lprevCount = nullptr);
};

class VESK_AFX_API CSingleLock {
 public:
  explicit CSingleLock(CSyncObject* pObject, BOOL bInitialLock = FALSE);
  ~CSingleLock();
  CSingleLock(const CSingleLock&) = delete;
  CSingleLock& operator=(const CSingleLock&) = delete;
  BOOL Lock(DWORD dwTimeOut = INFINITE);
  BOOL Unlock();
  BOOL IsLocked() const { return m_bAcquired; }

 private:
  CSyncObject* m_pObject;
  BOOL m_bAcquired = FALSE;
};
