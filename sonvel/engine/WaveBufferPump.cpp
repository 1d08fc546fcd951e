#include "WaveBufferPump.h"

#include <process.h>

WaveBufferPump::WaveBufferPump() {
  InitializeCriticalSection(&lock_);
  ready_ = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  quit_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  allBack_ = CreateEventA(nullptr, TRUE, TRUE, nullptr);
}

WaveBufferPump::~WaveBufferPump() {
  Stop(2000);
  CloseHandle(ready_);
  CloseHandle(quit_);
  CloseHandle(allBack_);
  DeleteCriticalSection(&lock_);
}

bool WaveBufferPump::Start(Handler handler, void* device) {
  if (thread_ || !ready_ || !quit_ || !allBack_) return false;
  handler_ = handler;
  device_ = device;
  head_ = count_ = 0;
  ResetEvent(quit_);
  thread_ = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, &WaveBufferPump::ThreadBody, this, 0, nullptr));
  if (thread_) SetThreadPriority(thread_, THREAD_PRIORITY_HIGHEST);
  return thread_ != nullptr;
}

void WaveBufferPump::Stop(DWORD timeoutMs) {
  if (!thread_) return;
  SetEvent(quit_);
  if (WaitForSingleObject(thread_, timeoutMs) != WAIT_OBJECT_0) TerminateThread(thread_, 1);
  CloseHandle(thread_);
  thread_ = nullptr;
}

void WaveBufferPump::Queued() {
  if (InterlockedIncrement(&outstanding_) == 1) ResetEvent(allBack_);
}

void WaveBufferPump::Unqueued() { Returned(); }

void WaveBufferPump::Returned() {
  if (InterlockedDecrement(&outstanding_) <= 0) SetEvent(allBack_);
}

void WaveBufferPump::Post(WAVEHDR* header) {
  Returned();
  EnterCriticalSection(&lock_);
  if (count_ < kMaxBuffers) {
    returned_[(head_ + count_) % kMaxBuffers] = header;
    ++count_;
  }
  LeaveCriticalSection(&lock_);
  SetEvent(ready_);
}

bool WaveBufferPump::WaitAllBack(DWORD timeoutMs) {
  return outstanding_ <= 0 || WaitForSingleObject(allBack_, timeoutMs) == WAIT_OBJECT_0;
}

unsigned __stdcall WaveBufferPump::ThreadBody(void* self) {
  static_cast<WaveBufferPump*>(self)->Loop();
  return 0;
}

void WaveBufferPump::Loop() {
  HANDLE waits[2] = {quit_, ready_};
  for (;;) {
    if (WaitForMultipleObjects(2, waits, FALSE, INFINITE) != WAIT_OBJECT_0 + 1) return;
    for (;;) {
      WAVEHDR* header = nullptr;
      EnterCriticalSection(&lock_);
      if (count_ > 0) {
        header = returned_[head_];
        head_ = (head_ + 1) % kMaxBuffers;
        --count_;
      }
      LeaveCriticalSection(&lock_);
      if (!header) break;
      handler_(device_, header);
      if (WaitForSingleObject(quit_, 0) == WAIT_OBJECT_0) return;
    }
  }
}
