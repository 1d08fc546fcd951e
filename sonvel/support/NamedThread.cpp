#include "NamedThread.h"

#include <process.h>
#include <cstring>

NamedThread::NamedThread(const char* name, int value) : value_(value) {
  const char* text = name ? name : "No name";
  std::strncpy(name_, text, sizeof(name_) - 1);
  name_[sizeof(name_) - 1] = '\0';
}

NamedThread::~NamedThread() {
  if (thread_) CloseHandle(thread_);
}

unsigned __stdcall NamedThread::ThreadBody(void* self) {
  NamedThread* thread = static_cast<NamedThread*>(self);
  const int result = thread->Run();
  if (thread->autoDelete_) delete thread;
  return static_cast<unsigned>(result);
}

int NamedThread::StartThread() {
  if (!thread_) {
    unsigned id = 0;
    thread_ = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, &NamedThread::ThreadBody, this, 0, &id));
    if (thread_) threadId_ = id;
  }
  return thread_ != nullptr;
}

void NamedThread::SetAutoDelete(int on) { autoDelete_ = on; }

int NamedThread::SuspendThread() { return thread_ ? static_cast<int>(::SuspendThread(thread_)) : -1; }

int NamedThread::ResumeThread() { return thread_ ? static_cast<int>(::ResumeThread(thread_)) : -1; }

int NamedThread::SetThreadPriority(int priority) { return thread_ ? ::SetThreadPriority(thread_, priority) : 0; }

int NamedThread::GetExitCodeThread(DWORD* code) { return thread_ && code ? ::GetExitCodeThread(thread_, code) : 0; }

void NamedThread::StopThread() {
  if (thread_) {
    WaitForSingleObject(thread_, INFINITE);
    HANDLE h = InterlockedExchangePointer(&thread_, nullptr);
    if (h) CloseHandle(h);
  }
  threadId_ = 0;
}

int NamedThread::Run() { return 0; }
