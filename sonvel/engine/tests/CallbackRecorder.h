#pragma once
// Records what Sonvel hands to its caller's callbacks, from the devices'
// threads: the time and size of every call and the captured samples. The
// play callback plays silence.
#include <windows.h>
#include <mmsystem.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "AudioFrame.h"
#include "SonvelAudio.h"

class CallbackRecorder {
 public:
  CallbackRecorder() { InitializeCriticalSection(&lock_); }
  ~CallbackRecorder() { DeleteCriticalSection(&lock_); }
  CallbackRecorder(const CallbackRecorder&) = delete;
  CallbackRecorder& operator=(const CallbackRecorder&) = delete;

  static void OnCapture(void* user, AudioFrame*, const int16_t* samples, int lenBytes) {
    CallbackRecorder* self = static_cast<CallbackRecorder*>(user);
    EnterCriticalSection(&self->lock_);
    self->captureTimes_.push_back(timeGetTime());
    self->captureSizes_.push_back(lenBytes);
    if (samples && lenBytes > 0) self->captured_.insert(self->captured_.end(), samples, samples + lenBytes / 2);
    LeaveCriticalSection(&self->lock_);
  }

  static int OnPlay(void* user, void*, void* buffer, int lenBytes) {
    CallbackRecorder* self = static_cast<CallbackRecorder*>(user);
    EnterCriticalSection(&self->lock_);
    self->playTimes_.push_back(timeGetTime());
    self->playSizes_.push_back(lenBytes);
    if (buffer && lenBytes > 0) memset(buffer, 0, static_cast<size_t>(lenBytes));
    LeaveCriticalSection(&self->lock_);
    return 0;
  }

  int CaptureCalls() { return Count(captureTimes_); }
  int PlayCalls() { return Count(playTimes_); }
  // Calls whose time lies in [from, to) (timeGetTime values).
  int CaptureCallsBetween(DWORD from, DWORD to) { return CountBetween(captureTimes_, from, to); }
  int PlayCallsBetween(DWORD from, DWORD to) { return CountBetween(playTimes_, from, to); }
  std::vector<DWORD> CaptureTimes() { return Copy(captureTimes_); }
  std::vector<DWORD> PlayTimes() { return Copy(playTimes_); }
  std::vector<int> CaptureSizes() { return Copy(captureSizes_); }
  std::vector<int> PlaySizes() { return Copy(playSizes_); }
  std::vector<int16_t> Captured() { return Copy(captured_); }

 private:
  template <typename T>
  std::vector<T> Copy(const std::vector<T>& v) {
    EnterCriticalSection(&lock_);
    std::vector<T> copy = v;
    LeaveCriticalSection(&lock_);
    return copy;
  }
  int Count(const std::vector<DWORD>& v) { return static_cast<int>(Copy(v).size()); }
  int CountBetween(const std::vector<DWORD>& v, DWORD from, DWORD to) {
    int n = 0;
    for (DWORD t : Copy(v)) n += (t - from) < (to - from) ? 1 : 0;
    return n;
  }

  CRITICAL_SECTION lock_;
  std::vector<DWORD> captureTimes_, playTimes_;
  std::vector<int> captureSizes_, playSizes_;
  std::vector<int16_t> captured_;
};

// Releases the engine when the scope ends. Declared after the recorders it
// protects, it runs first, so no device calls a recorder that is gone, even
// when an assertion leaves the test early.
struct ReleaseEngineOnExit {
  ReleaseEngineOnExit() = default;
  ~ReleaseEngineOnExit() { TZAUDIO_Release(); }
  ReleaseEngineOnExit(const ReleaseEngineOnExit&) = delete;
  ReleaseEngineOnExit& operator=(const ReleaseEngineOnExit&) = delete;
};
