/*
 * Moves buffers the driver returns from its callback to a worker thread. Post stores each header
 * in a ring of kMaxBuffers slots under lock_ and signals ready_; Loop drains the ring into the
 * handler until quit_ is set. Beside this, outstanding_ counts buffers with the driver, up in
 * Queued and down in Returned. allBack_ is signalled when that count reaches zero, so WaitAllBack
 * can bound a device's stop.
 */
#include "WaveBufferPump.h"

#include "ThreadName.h"

WaveBufferPump::WaveBufferPump() {
  InitializeCriticalSection(&lock_);
  ready_ = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  quit_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  // allBack_ starts signalled because no buffer is out yet.
  allBack_ = CreateEventA(nullptr, TRUE, TRUE, nullptr);
}

WaveBufferPump::~WaveBufferPump() {
  Stop(2000);
  CloseHandle(ready_);
  CloseHandle(quit_);
  CloseHandle(allBack_);
  DeleteCriticalSection(&lock_);
}

bool WaveBufferPump::Start(Handler handler, void* device, const wchar_t* name) {
  if (thread_.Handle() || !ready_ || !quit_ || !allBack_) return false;
  handler_ = handler;
  device_ = device;
  name_ = name;
  head_ = count_ = 0;
  ResetEvent(quit_);
  if (!thread_.Start(&WaveBufferPump::ThreadBody, this)) return false;
  SetThreadPriority(thread_.Handle(), THREAD_PRIORITY_HIGHEST);
  return true;
}

void WaveBufferPump::Stop(DWORD timeoutMs) {
  if (!thread_.Handle()) return;
  SetEvent(quit_);
  if (!thread_.WaitFor(timeoutMs)) TerminateThread(thread_.Handle(), 1);
  thread_.Join();
}

void WaveBufferPump::Queued() {
  // Only the step from 0 to 1 resets the event, so it is reset once per batch of outstanding
  // buffers.
  if (InterlockedIncrement(&outstanding_) == 1) ResetEvent(allBack_);
}

void WaveBufferPump::Unqueued() { Returned(); }

void WaveBufferPump::Returned() {
  if (InterlockedDecrement(&outstanding_) <= 0) SetEvent(allBack_);
}

void WaveBufferPump::Post(WAVEHDR* header) {
  Returned();
  EnterCriticalSection(&lock_);
  // When all 16 slots are taken the header is not stored, though it has already been counted as
  // returned.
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
  if (name_) NameCurrentThread(name_);
  HANDLE waits[2] = {quit_, ready_};
  for (;;) {
    // quit_ is index 0 and wins when both are set. Any result but ready_, including a failed wait,
    // ends the thread.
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
      // quit_ is checked after each buffer, so Stop does not wait for the whole ring to drain.
      if (WaitForSingleObject(quit_, 0) == WAIT_OBJECT_0) return;
    }
  }
}
