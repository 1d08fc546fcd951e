/*
 * Loads an audio library by name and runs one session in which the library's play callback is fed
 * from a looped far-end buffer and its capture callback's samples are stored. RunUntil points
 * lock_, far_ and run_ at a critical section on its own stack and at the caller's data. Because of
 * this, the callbacks and Snapshot may only run between init_ and release_. Load must succeed
 * first; otherwise RunUntil returns false. The callbacks and the controlling thread share run_
 * under the lock, and Snapshot copies it out bit by bit for the enough predicate.
 */
#include "LoopbackSession.h"

#include <mmsystem.h>

#include <algorithm>
#include <cstddef>

#include "AudioFrame.h"

// Frees the library only if Load got a handle; the resolved function pointers go with it.
LoopbackSession::~LoopbackSession() {
  if (library_) FreeLibrary(library_);
}

// All eight exports must resolve, or Load fails with an error. The library stays loaded even then
// and is freed by the destructor.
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

// Runs on the capture thread with the processed samples and a frame that carries the raw
// microphone samples. A call's samples are kept only when both buffers hold exactly 640 bytes (320
// samples, 20 ms at 16000 Hz). Any other call is timed but its samples are dropped and
// allFramesWhole is cleared, so captured and microphone grow by the same count.
void LoopbackSession::OnCapture(void* user, AudioFrame* frame, const int16_t* samples, int lenBytes) {
  LoopbackSession* self = static_cast<LoopbackSession*>(user);
  EnterCriticalSection(self->lock_);
  tagLoopbackRun* run = self->run_;
  // Every call is timestamped, whole or not.
  run->captureTimes.push_back(timeGetTime());
  if (lenBytes != 640 || !samples || !frame || frame->len != lenBytes || !frame->data) {
    run->allFramesWhole = false;
  } else {
    run->captured.insert(run->captured.end(), samples, samples + lenBytes / 2);
    run->microphone.insert(run->microphone.end(), frame->data, frame->data + lenBytes / 2);
  }
  LeaveCriticalSection(self->lock_);
}

// Fills each 640-byte request with the next 320 far-end samples, taking farPosition_ modulo the
// far end's size so the signal loops. An empty far end plays silence. What was written is appended
// to played, wrap included, and every call returns 0.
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
  return RunUntil(useAec, farEnd, durationMs, durationMs, aecOnAfterMs, Enough(), run, error);
}

namespace {
// Appends only the elements of from beyond the current length of to. This assumes to is a prefix
// of from, which holds because run_ only grows during a run and copy_ is reset together with it.
template <class T>
void AddNew(const std::vector<T>& from, std::vector<T>* to) {
  to->insert(to->end(), from.begin() + static_cast<std::ptrdiff_t>(to->size()), from.end());
}
}  // namespace

// A copy of what was recorded so far. Only what came since the last one is
// copied while the callbacks wait: the sound threads that call them must
// not wait long for a thread of the machine's ordinary work.
const tagLoopbackRun& LoopbackSession::Snapshot() {
  EnterCriticalSection(lock_);
  AddNew(run_->played, &copy_.played);
  AddNew(run_->captured, &copy_.captured);
  AddNew(run_->microphone, &copy_.microphone);
  AddNew(run_->captureTimes, &copy_.captureTimes);
  AddNew(run_->playTimes, &copy_.playTimes);
  // These scalars can change rather than grow, so they are copied whole each time.
  copy_.capturedAtAecOn = run_->capturedAtAecOn;
  copy_.allFramesWhole = run_->allFramesWhole;
  LeaveCriticalSection(lock_);
  return copy_;
}

// The position in captured is recorded under the lock, so it falls between whole frames the
// callback has stored. The library switch is called after the lock is left.
void LoopbackSession::SwitchAecOn() {
  EnterCriticalSection(lock_);
  run_->capturedAtAecOn = run_->captured.size();
  LeaveCriticalSection(lock_);
  setAec_(1);
}

// Resets run and copy_, starts playback and then capture, and may switch cancellation on part way.
// It then waits out durationMs and polls enough until it agrees or maxDurationMs passes. release_
// is called whether or not init_ or the devices started, and the stack lock is deleted only after
// that.
bool LoopbackSession::RunUntil(int useAec, const std::vector<int16_t>& farEnd, int durationMs, int maxDurationMs,
                               int aecOnAfterMs, const Enough& enough, tagLoopbackRun* run, std::string* error) {
  if (!library_ || !run) return false;
  // The lock lives on this frame, so lock_ is valid only until the function returns; it is cleared
  // before deletion.
  CRITICAL_SECTION lock;
  InitializeCriticalSection(&lock);
  lock_ = &lock;
  far_ = &farEnd;
  farPosition_ = 0;
  run_ = run;
  *run = tagLoopbackRun();
  copy_ = tagLoopbackRun();

  bool ok = init_(useAec, TZAUDIO_SAMPLE_RATE) != 0;
  if (!ok && error) *error = "TZAUDIO_Init failed";
  if (ok) {
    // The loopback's level is fixed; a microphone gain would only move it.
    setVolumeControl_(0);
    // aecOnAfterMs of 0 switches cancellation on from the start; any other value starts with it
    // off.
    setAec_(aecOnAfterMs == 0 ? 1 : 0);
    ok = startPlay_(-1, this, &LoopbackSession::OnPlay, TZAUDIO_PLAY_ACCESS) &&
         startCapture_(-1, this, &LoopbackSession::OnCapture, TZAUDIO_CAPTURE_ACCESS);
    if (!ok && error) *error = "the playback or capture device did not start";
  }
  if (ok) {
    const DWORD start = timeGetTime();
    // A positive delay shorter than the run switches cancellation on after a sleep. A negative
    // delay, or one at or beyond durationMs, leaves it off for the whole run.
    if (aecOnAfterMs > 0 && aecOnAfterMs < durationMs) {
      Sleep(aecOnAfterMs);
      SwitchAecOn();
    }
    auto elapsed = [start] { return static_cast<int>(timeGetTime() - start); };
    // Sleeps only the rest of durationMs. For example, an 8000 ms run with cancellation on after
    // 3000 ms sleeps 3000 ms and then about 5000 ms.
    if (elapsed() < durationMs) Sleep(durationMs - elapsed());
    const int kAskEveryMs = 250;
    // With an empty enough (as Run passes) the loop does not run. Otherwise each check takes a
    // snapshot and sleeps up to 250 ms, less near maxDurationMs, but never under 1 ms.
    while (enough && elapsed() < maxDurationMs && !enough(Snapshot()))
      Sleep(static_cast<DWORD>(std::min(kAskEveryMs, std::max(1, maxDurationMs - elapsed()))));
  }
  release_();  // stops both devices
  lock_ = nullptr;
  DeleteCriticalSection(&lock);
  return ok;
}
