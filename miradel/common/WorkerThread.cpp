#include "WorkerThread.h"

#include <process.h>

#include "GbkText.h"

CWorkerThread::CWorkerThread(const char* name) {
  gbk::CopyBounded(m_name, sizeof m_name, name ? name : "No name");
}

CWorkerThread::~CWorkerThread() {}

BOOL CWorkerThread::Start() {
  if (!m_thread) {
    // The thread runs this module's code: a reference keeps the module
    // loaded until the thread has been joined, even when a caller unloads
    // the library with the thread still running.
    HMODULE module = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                       reinterpret_cast<LPCSTR>(&CWorkerThread::ThreadRoutine), &module);
    uintptr_t handle = _beginthreadex(nullptr, 0, &CWorkerThread::ThreadRoutine, this, 0, &m_threadId);
    m_thread = reinterpret_cast<HANDLE>(handle);
    if (m_thread) m_module = module;
    else if (module) FreeLibrary(module);
  }
  return m_thread != nullptr;
}

bool CWorkerThread::IsWorkerThread() const { return m_thread && GetCurrentThreadId() == m_threadId; }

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
  HMODULE module = static_cast<HMODULE>(InterlockedExchangePointer(reinterpret_cast<PVOID*>(&m_module), nullptr));
  if (module) FreeLibrary(module);
}

unsigned CWorkerThread::Run() { return 0; }
