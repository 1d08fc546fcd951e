#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "SonvelAudio.h"

// What one loopback run recorded.
struct tagLoopbackRun {
  std::vector<int16_t> played;    // what the play callback supplied, in order
  std::vector<int16_t> captured;  // what the capture callback delivered, in order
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

 private:
  static void OnCapture(void* user, AudioFrame* frame, const int16_t* samples, int lenBytes);
  static int OnPlay(void* user, void* engine, void* buffer, int lenBytes);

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
};
