#pragma once
#include <windows.h>
#include <mmsystem.h>

#include "ModuleThread.h"

// The thread of a wave device. The driver's callback function may not call
// the wave functions, so it only posts each returned buffer here; this
// thread hands them to the device, which processes and queues them again.
// It also counts the buffers that are with the driver, so that a stopping
// device can wait (within a limit) until all have come back.
class WaveBufferPump {
 public:
  typedef void (*Handler)(void* device, WAVEHDR* header);
  enum { kMaxBuffers = 16 };

  WaveBufferPump();
  ~WaveBufferPump();
  WaveBufferPump(const WaveBufferPump&) = delete;
  WaveBufferPump& operator=(const WaveBufferPump&) = delete;

  // name: the thread's name for the system (see ThreadName.h).
  bool Start(Handler handler, void* device, const wchar_t* name);
  // Ends the thread: waits at most timeoutMs, then terminates it.
  void Stop(DWORD timeoutMs);

  // Called by the device just before it gives a buffer to the driver
  // (Queued) and when the driver refused it (Unqueued).
  void Queued();
  void Unqueued();
  // From the driver's callback: one buffer came back.
  void Post(WAVEHDR* header);
  // Waits at most timeoutMs until no buffer is with the driver.
  bool WaitAllBack(DWORD timeoutMs);

 private:
  static unsigned __stdcall ThreadBody(void* self);
  void Loop();
  void Returned();

  Handler handler_ = nullptr;
  void* device_ = nullptr;
  const wchar_t* name_ = nullptr;
  CRITICAL_SECTION lock_;
  WAVEHDR* returned_[kMaxBuffers];
  int head_ = 0, count_ = 0;
  HANDLE ready_ = nullptr;    // auto-reset: buffers are waiting
  HANDLE quit_ = nullptr;     // manual reset
  HANDLE allBack_ = nullptr;  // manual reset: signalled while no buffer is out
  CModuleThread thread_;
  volatile LONG outstanding_ = 0;
};
