#include "WorkerThread.h"

#include <process.h>

#include "GbkText.h"

CWorkerThread::CWorkerThread(const char* name) {
  gbk::CopyBounded(m_name, sizeof m_name, name ? name : "No name");
}

CWorkerThread::~CWorkerThread() {}

BOOL CWorkerThread::Start() {
  if (!m_thread) {
    uintptr_t handle = _beginthreadex(nullptr, 0, &CWorkerThread::ThreadRoutine, this, 0, &m_threadId);
    m_thread = reinterpret_cast<HANDLE>(handle);
  }
  return m_thread != nullptr;
}

unsigned __stdcall CWorkerThread::ThreadRoutine(void* object) {
  CWorkerThread* self = static_cast<CWorkerThread*>(object);
  unsigned result = self->Run();
  if (self->m_autoDelete) delete self;
  return result;
}

int CWorkerThread::SetAutoDelete(int value) {
  InterlockedExchange(&m_autoDelete, value);
  return value;
}

DWORD CWorkerThread::Suspend() { return SuspendThread(m_thread); }
DWORD CWorkerThread::Resume() { return ResumeThread(m_thread); }
BOOL CWorkerThread::SetPriority(int priority) { return SetThreadPriority(m_thread, priority); }
BOOL CWorkerThread::GetExitCode(DWORD* code) { return GetExitCodeThread(m_thread, code); }

void CWorkerThread::Join() {
  if (!m_thread) return;
  WaitForSingleObject(m_thread, INFINITE);
  HANDLE handle = InterlockedExchangePointer(&m_thread, nullptr);
  if (handle) CloseHandle(handle);
  m_threadId = 0;
}

unsigned CWorkerThread::Run() { return 0; }
