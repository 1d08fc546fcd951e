/*
 * Wraps a thread that runs the virtual Run on this object; Start hands the static ThreadRoutine
 * and this to the module thread, and the other methods act on its handle.
 */
#include "WorkerThread.h"

#include "GbkText.h"

CWorkerThread::CWorkerThread(const char* name) {
  gbk::CopyBounded(m_name, sizeof m_name, name ? name : "No name");
}

CWorkerThread::~CWorkerThread() {}

BOOL CWorkerThread::Start() { return m_thread.Start(&CWorkerThread::ThreadRoutine, this); }

bool CWorkerThread::IsWorkerThread() const { return m_thread.IsCurrent(); }

unsigned __stdcall CWorkerThread::ThreadRoutine(void* object) {
  CWorkerThread* self = static_cast<CWorkerThread*>(object);
  unsigned result = self->Run();
  // Read only after Run returns, so SetAutoDelete may change it while the thread runs; nothing may
  // touch the object afterwards.
  if (self->m_autoDelete) delete self;
  return result;
}

// Returns the value given, not the previous one.
int CWorkerThread::SetAutoDelete(int value) {
  InterlockedExchange(&m_autoDelete, value);
  return value;
}

DWORD CWorkerThread::Suspend() { return SuspendThread(m_thread.Handle()); }
DWORD CWorkerThread::Resume() { return ResumeThread(m_thread.Handle()); }
BOOL CWorkerThread::SetPriority(int priority) { return SetThreadPriority(m_thread.Handle(), priority); }
BOOL CWorkerThread::GetExitCode(DWORD* code) { return GetExitCodeThread(m_thread.Handle(), code); }

void CWorkerThread::Join() { m_thread.Join(); }

unsigned CWorkerThread::Run() { return 0; }
