#pragma once
#include <windows.h>
#include <mmsystem.h>

#include <cstring>

#include "WaveBufferPump.h"

// The wave functions that differ between capture and playback.
inline MMRESULT WaveReset(HWAVEIN handle) { return waveInReset(handle); }
inline MMRESULT WaveReset(HWAVEOUT handle) { return waveOutReset(handle); }
inline MMRESULT WaveUnprepare(HWAVEIN handle, WAVEHDR* header) {
  return waveInUnprepareHeader(handle, header, sizeof(*header));
}
inline MMRESULT WaveUnprepare(HWAVEOUT handle, WAVEHDR* header) {
  return waveOutUnprepareHeader(handle, header, sizeof(*header));
}
inline MMRESULT WaveClose(HWAVEIN handle) { return waveInClose(handle); }
inline MMRESULT WaveClose(HWAVEOUT handle) { return waveOutClose(handle); }

// What the two wave devices share: the driver handle, the buffers given to
// the driver, the thread they come back to, and how it all stops.
template <typename Handle>
class WaveDevice {
 public:
  enum { kBuffers = 5 };

  WaveDevice(const WaveDevice&) = delete;
  WaveDevice& operator=(const WaveDevice&) = delete;

 protected:
  WaveDevice() {
    std::memset(headers_, 0, sizeof(headers_));
    InitializeCriticalSection(&queueLock_);
  }
  ~WaveDevice() { DeleteCriticalSection(&queueLock_); }

  // No buffer goes to the driver again and the driver returns every one
  // (the wait for them is bounded by waitMs); the caller then releases it.
  // False when no device is open.
  bool StopDevice(DWORD waitMs) {
    if (!handle_) return false;
    EnterCriticalSection(&queueLock_);
    stopping_ = 1;
    LeaveCriticalSection(&queueLock_);
    WaveReset(handle_);
    pump_.WaitAllBack(waitMs);
    return true;
  }

  // Ends the buffer thread, unprepares the buffers and closes the driver.
  void ReleaseDevice() {
    pump_.Stop(2000);
    if (!handle_) return;
    WaveReset(handle_);
    for (int i = 0; i < kBuffers; ++i)
      if (prepared_[i]) {
        WaveUnprepare(handle_, &headers_[i]);
        prepared_[i] = false;
      }
    WaveClose(handle_);
    handle_ = nullptr;
  }

  Handle handle_ = nullptr;
  WAVEHDR headers_[kBuffers];
  bool prepared_[kBuffers] = {};
  volatile LONG stopping_ = 0;
  CRITICAL_SECTION queueLock_;  // queueing a buffer against stopping
  WaveBufferPump pump_;
};
