/*
 * Runs the object's virtual Run on the worker thread held in thread_, through the static
 * ThreadBody entry. Suspend, resume, priority and exit-code calls go to the Win32 thread handle
 * and return -1 or 0 when no thread exists.
 */
#include "NamedThread.h"

#include "GbkText.h"

NamedThread::NamedThread(const char* name, int value) : value_(value) {
  gbk::CopyBounded(name_, sizeof name_, name ? name : "No name");
}

NamedThread::~NamedThread() {}

unsigned __stdcall NamedThread::ThreadBody(void* self) {
  NamedThread* thread = static_cast<NamedThread*>(self);
  const int result = thread->Run();
  // With auto-delete on, the object is destroyed here, so nothing may touch it once Run returns;
  // Run's result becomes the exit code.
  if (thread->autoDelete_) delete thread;
  return static_cast<unsigned>(result);
}

int NamedThread::StartThread() { return thread_.Start(&NamedThread::ThreadBody, this); }

void NamedThread::SetAutoDelete(int on) { autoDelete_ = on; }

int NamedThread::SuspendThread() { return thread_.Handle() ? static_cast<int>(::SuspendThread(thread_.Handle())) : -1; }

int NamedThread::ResumeThread() { return thread_.Handle() ? static_cast<int>(::ResumeThread(thread_.Handle())) : -1; }

int NamedThread::SetThreadPriority(int priority) {
  return thread_.Handle() ? ::SetThreadPriority(thread_.Handle(), priority) : 0;
}

int NamedThread::GetExitCodeThread(DWORD* code) {
  return thread_.Handle() && code ? ::GetExitCodeThread(thread_.Handle(), code) : 0;
}

void NamedThread::StopThread() { thread_.Join(); }

int NamedThread::Run() { return 0; }
