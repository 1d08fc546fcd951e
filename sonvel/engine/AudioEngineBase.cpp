/*
 * Shared engine work: the format is built from the requested rate, and every device frame passes
 * through the echo canceller under the engine lock. Settings, callback swaps and
 * microphone-control changes made on caller threads therefore never overlap frame handling on the
 * device threads.
 */
#include "AudioEngineBase.h"

#include <cstring>

#include "AudioFrame.h"
#include "WaveFormat.h"

AudioEngineBase::AudioEngineBase(int sampleRate) : NamedThread("Audio Manager Thread") {
  InitializeCriticalSection(&lock_);
  // Any other rate leaves format_ zeroed and frameBytes_ at 0, so the start calls fail. At 16000
  // Hz, 32000 bytes a second divided by 50 gives 640 bytes, which is kFrameBytes. At 8000 Hz the
  // frame is 320 bytes and at 22050 Hz it is 882 bytes, so the frame handlers drop those frames.
  if (sampleRate == 8000 || sampleRate == 16000 || sampleRate == 22050) {
    format_ = MonoPcm16(static_cast<DWORD>(sampleRate));
    frameBytes_ = static_cast<int>(format_.nAvgBytesPerSec / 50);  // 20 ms
  }
  // The canceller is always set up for 16000 Hz and 20 ms, whatever rate was requested.
  canceller_.Init(16000, 20);
}

AudioEngineBase::~AudioEngineBase() {
  SetAEC(0);
  EnterCriticalSection(&lock_);
  // The control is taken from the canceller under the lock before the mixer closes it, so the gain
  // never holds a closed control.
  canceller_.SetMicrophoneControl(nullptr);
  LeaveCriticalSection(&lock_);
  mixer_.CloseInputControl();
  mixer_.CloseOutputControl();
  DeleteCriticalSection(&lock_);
}

bool AudioEngineBase::RateSupported(int sampleRate) { return sampleRate == 16000; }

bool AudioEngineBase::CaptureAccessAllowed(const char* access) {
  return access && std::strcmp(access, TZAUDIO_CAPTURE_ACCESS) == 0;
}

bool AudioEngineBase::PlayAccessAllowed(const char* access) {
  return access && std::strcmp(access, TZAUDIO_PLAY_ACCESS) == 0;
}

void AudioEngineBase::SetAEC(int on) {
  EnterCriticalSection(&lock_);
  canceller_.SetAec(on);
  LeaveCriticalSection(&lock_);
}

void AudioEngineBase::SetAutoGain(int on) {
  EnterCriticalSection(&lock_);
  canceller_.SetAutoGain(on);
  LeaveCriticalSection(&lock_);
}

void AudioEngineBase::SetPlayCallback(void* user, AudioPlayCallback callback) {
  EnterCriticalSection(&lock_);
  playUser_ = user;
  playCallback_ = callback;
  LeaveCriticalSection(&lock_);
}

int AudioEngineBase::FinishStartCapture(int device, void* user, AudioCaptureCallback callback) {
  EnterCriticalSection(&lock_);
  captureUser_ = user;
  captureCallback_ = callback;
  canceller_.SetCallback(user, callback);
  canceller_.SetMicrophoneControl(nullptr);
  LeaveCriticalSection(&lock_);
  // The mixer is opened outside the engine lock; the gain sees the control
  // only once it is complete.
  mixer_.OpenInputControl(device);
  EnterCriticalSection(&lock_);
  canceller_.SetMicrophoneControl(mixer_.Input().IsOpen() ? &mixer_.Input() : nullptr);
  LeaveCriticalSection(&lock_);
  return 1;
}

void AudioEngineBase::ReleaseMicrophoneControl() {
  EnterCriticalSection(&lock_);
  canceller_.SetMicrophoneControl(nullptr);
  LeaveCriticalSection(&lock_);
  mixer_.CloseInputControl();
}

void AudioEngineBase::OnCaptureFrame(AudioFrame** frame) {
  // Frames that are not exactly 640 bytes are dropped without notice.
  if (!frame || !*frame || (*frame)->len != kFrameBytes) return;
  EnterCriticalSection(&lock_);
  canceller_.OnNearFrame(frame);
  LeaveCriticalSection(&lock_);
}

int AudioEngineBase::OnPlayFrame(AudioFrame** frame) {
  if (!frame || !*frame || (*frame)->len != kFrameBytes) return 0;
  EnterCriticalSection(&lock_);
  // The played audio becomes the far frame; the device gets a free frame
  // (or keeps its own while the canceller cannot take it).
  canceller_.OnFarFrame(frame);
  // OnFarFrame may have swapped *frame, so the frame is read again only after the call.
  AudioFrame* next = *frame;
  int result = 0;
  if (playCallback_) result = playCallback_(playUser_, this, next->data, next->len);
  // This runs after the caller has filled next->data, so the canceller sees the audio that is
  // about to be played.
  canceller_.PreparePlayback(next->data, next->len);
  LeaveCriticalSection(&lock_);
  return result;
}

int AudioEngineBase::CaptureEntry(void* engine, AudioFrame** frame) {
  if (!engine || !frame || !*frame || (*frame)->len == 0) return 0;
  static_cast<AudioEngineBase*>(engine)->OnCaptureFrame(frame);
  // This is the length of whatever frame the canceller left in *frame. It is 0 when the canceller
  // took the frame without handing back another.
  return *frame ? (*frame)->len : 0;
}

int AudioEngineBase::PlaybackEntry(void* engine, AudioFrame** frame) {
  if (!engine || !frame || !*frame || (*frame)->len == 0) return 0;
  return static_cast<AudioEngineBase*>(engine)->OnPlayFrame(frame);
}
