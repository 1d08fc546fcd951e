#include "LoopbackSession.h"

#include <mmsystem.h>

LoopbackSession::~LoopbackSession() {
  if (library_) FreeLibrary(library_);
}

bool LoopbackSession::Load(const char* library, std::string* error) {
  library_ = LoadLibraryA(library);
  if (!library_) {
    if (error) *error = std::string("cannot load ") + library;
    return false;
  }
  auto find = [this](const char* name) { return reinterpret_cast<void*>(GetProcAddress(library_, name)); };
  init_ = reinterpret_cast<PFN_TZAUDIO_Init>(find("TZAUDIO_Init"));
  release_ = reinterpret_cast<PFN_TZAUDIO_Release>(find("TZAUDIO_Release"));
  startCapture_ = reinterpret_cast<PFN_TZAUDIO_StartCapture>(find("TZAUDIO_StartCapture"));
  startPlay_ = reinterpret_cast<PFN_TZAUDIO_StartPlay>(find("TZAUDIO_StartPlay"));
  stopCapture_ = reinterpret_cast<PFN_TZAUDIO_Stop>(find("TZAUDIO_StopCapture"));
  stopPlay_ = reinterpret_cast<PFN_TZAUDIO_Stop>(find("TZAUDIO_StopPlay"));
  setAec_ = reinterpret_cast<PFN_TZAUDIO_Switch>(find("TZAUDIO_SetAEC"));
  setVolumeControl_ = reinterpret_cast<PFN_TZAUDIO_Switch>(find("TZAUDIO_SetVolumeControl"));
  if (!init_ || !release_ || !startCapture_ || !startPlay_ || !stopCapture_ || !stopPlay_ || !setAec_ ||
      !setVolumeControl_) {
    if (error) *error = "the library lacks an audio export";
    return false;
  }
  return true;
}

void LoopbackSession::OnCapture(void* user, AudioFrame*, const int16_t* samples, int lenBytes) {
  LoopbackSession* self = static_cast<LoopbackSession*>(user);
  EnterCriticalSection(self->lock_);
  tagLoopbackRun* run = self->run_;
  run->captureTimes.push_back(timeGetTime());
  if (lenBytes != 640 || !samples)
    run->allFramesWhole = false;
  else
    run->captured.insert(run->captured.end(), samples, samples + lenBytes / 2);
  LeaveCriticalSection(self->lock_);
}

int LoopbackSession::OnPlay(void* user, void*, void* buffer, int lenBytes) {
  LoopbackSession* self = static_cast<LoopbackSession*>(user);
  EnterCriticalSection(self->lock_);
  tagLoopbackRun* run = self->run_;
  run->playTimes.push_back(timeGetTime());
  if (lenBytes != 640 || !buffer) {
    run->allFramesWhole = false;
  } else {
    int16_t* out = static_cast<int16_t*>(buffer);
    const std::vector<int16_t>& farEnd = *self->far_;
    for (int i = 0; i < lenBytes / 2; ++i) out[i] = farEnd.empty() ? 0 : farEnd[self->farPosition_++ % farEnd.size()];
    run->played.insert(run->played.end(), out, out + lenBytes / 2);
  }
  LeaveCriticalSection(self->lock_);
  return 0;
}

bool LoopbackSession::Run(int useAec, const std::vector<int16_t>& farEnd, int durationMs, int aecOnAfterMs,
                          tagLoopbackRun* run, std::string* error) {
  if (!library_ || !run) return false;
  CRITICAL_SECTION lock;
  InitializeCriticalSection(&lock);
  lock_ = &lock;
  far_ = &farEnd;
  farPosition_ = 0;
  run_ = run;
  *run = tagLoopbackRun();

  bool ok = init_(useAec, TZAUDIO_SAMPLE_RATE) != 0;
  if (!ok && error) *error = "TZAUDIO_Init failed";
  if (ok) {
    // The loopback's level is fixed; a microphone gain would only move it.
    setVolumeControl_(0);
    setAec_(aecOnAfterMs == 0 ? 1 : 0);
    ok = startPlay_(-1, this, &LoopbackSession::OnPlay, TZAUDIO_PLAY_ACCESS) &&
         startCapture_(-1, this, &LoopbackSession::OnCapture, TZAUDIO_CAPTURE_ACCESS);
    if (!ok && error) *error = "the playback or capture device did not start";
  }
  if (ok) {
    if (aecOnAfterMs > 0 && aecOnAfterMs < durationMs) {
      Sleep(aecOnAfterMs);
      setAec_(1);
      Sleep(durationMs - aecOnAfterMs);
    } else {
      Sleep(durationMs);
    }
  }
  release_();  // stops both devices
  lock_ = nullptr;
  DeleteCriticalSection(&lock);
  return ok;
}
