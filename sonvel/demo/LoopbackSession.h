#pragma once
#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "SonvelAudio.h"

// What one loopback run recorded.
struct tagLoopbackRun {
  std::vector<int16_t> played;    // what the play callback supplied, in order
  std::vector<int16_t> captured;  // what the capture callback delivered, in order
  // The frames' own samples beside it: what the microphone brought, before
  // the echo was cancelled out of it.
  std::vector<int16_t> microphone;
  size_t capturedAtAecOn = 0;  // captured samples when cancellation was switched on
  std::vector<DWORD> captureTimes, playTimes;  // timeGetTime of every call
  bool allFramesWhole = true;                  // every call carried 640 bytes
};

// Drives Sonvel.dll as a caller does, loaded by name: plays a far-end signal
// (in a loop) and records what comes back through the capture path.
class LoopbackSession {
 public:
  LoopbackSession() = default;
  ~LoopbackSession();
  LoopbackSession(const LoopbackSession&) = delete;
  LoopbackSession& operator=(const LoopbackSession&) = delete;

  bool Load(const char* library, std::string* error);

  // Runs for durationMs on the DirectSound engine (useAec non-zero) or the
  // wave engine; echo cancellation is switched on after aecOnAfterMs
  // (never when negative).
  bool Run(int useAec, const std::vector<int16_t>& farEnd, int durationMs, int aecOnAfterMs, tagLoopbackRun* run,
           std::string* error);
  // The same, but from durationMs on it runs until `enough` (asked every
  // quarter second with a copy of what was recorded so far) says so, or
  // until maxDurationMs.
  using Enough = std::function<bool(const tagLoopbackRun&)>;
  bool RunUntil(int useAec, const std::vector<int16_t>& farEnd, int durationMs, int maxDurationMs, int aecOnAfterMs,
                const Enough& enough, tagLoopbackRun* run, std::string* error);

 private:
  static void OnCapture(void* user, AudioFrame* frame, const int16_t* samples, int lenBytes);
  static int OnPlay(void* user, void* engine, void* buffer, int lenBytes);
  const tagLoopbackRun& Snapshot();
  void SwitchAecOn();

  HMODULE library_ = nullptr;
  PFN_TZAUDIO_Init init_ = nullptr;
  PFN_TZAUDIO_Release release_ = nullptr;
  PFN_TZAUDIO_StartCapture startCapture_ = nullptr;
  PFN_TZAUDIO_StartPlay startPlay_ = nullptr;
  PFN_TZAUDIO_Stop stopCapture_ = nullptr;
  PFN_TZAUDIO_Stop stopPlay_ = nullptr;
  PFN_TZAUDIO_Switch setAec_ = nullptr;
  PFN_TZAUDIO_Switch setVolumeControl_ = nullptr;

  CRITICAL_SECTION* lock_ = nullptr;
  const std::vector<int16_t>* far_ = nullptr;
  size_t farPosition_ = 0;
  tagLoopbackRun* run_ = nullptr;
  tagLoopbackRun copy_;  // what Snapshot gave out last
};
