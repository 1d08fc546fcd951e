#pragma once
#include <windows.h>
#include <mmsystem.h>

#include "EchoCanceller.h"
#include "NamedThread.h"
#include "SonvelAudio.h"
#include "VolumeMixer.h"

class AudioFrame;

// What both engines share: the engine format, the echo canceller through
// which every captured and every played frame passes, the caller's
// callbacks, the mixer controls and the engine lock. The devices reach the
// engine through CaptureEntry and PlaybackEntry, on their own threads.
class AudioEngineBase : public NamedThread {
 public:
  enum { kFrameBytes = 640 };

  explicit AudioEngineBase(int sampleRate);
  ~AudioEngineBase() override;

  // Whether the engines deliver frames at this rate (16000 Hz only).
  static bool RateSupported(int sampleRate);

  virtual void GiveH323Audio(WAVEHDR* header) = 0;
  virtual int GetCapDevicesCount() = 0;
  virtual int GetCapDeviceName(int index, char* buf, int len) = 0;
  virtual int GetPlayDevicesCount() = 0;
  virtual int GetPlayDeviceName(int index, char* buf, int len) = 0;
  virtual int StartCapture(int device, void* user, AudioCaptureCallback callback, const char* access) = 0;
  virtual void StopCapture() = 0;
  virtual int StartPlay(int device, void* user, AudioPlayCallback callback, const char* access) = 0;
  virtual void StopPlay() = 0;
  virtual void Reserved(int) {}
  virtual void GetFormat(WAVEFORMATEX* format) = 0;
  virtual void SetAEC(int on);
  virtual void OnCaptureFrame(AudioFrame** frame);
  virtual int OnPlayFrame(AudioFrame** frame);

  void SetAutoGain(int on);
  void SetNoCapture(void* p) { noCapture_ = p; }
  void* NoCapture() const { return noCapture_; }
  int FrameBytes() const { return frameBytes_; }
  VolumeMixer& Mixer() { return mixer_; }

  static int CaptureEntry(void* engine, AudioFrame** frame);
  static int PlaybackEntry(void* engine, AudioFrame** frame);

 protected:
  static bool CaptureAccessAllowed(const char* access);
  static bool PlayAccessAllowed(const char* access);
  // After the capture device has started: the caller's callback and the
  // microphone control for the automatic gain. Returns 1.
  int FinishStartCapture(int device, void* user, AudioCaptureCallback callback);
  // Before the capture device stops for good: the microphone control is
  // taken from the automatic gain and its volume put back.
  void ReleaseMicrophoneControl();
  void SetPlayCallback(void* user, AudioPlayCallback callback);

  WAVEFORMATEX format_ = {};
  int frameBytes_ = 0;

 private:
  EchoCanceller canceller_;
  VolumeMixer mixer_;
  void* captureUser_ = nullptr;
  AudioCaptureCallback captureCallback_ = nullptr;
  void* playUser_ = nullptr;
  AudioPlayCallback playCallback_ = nullptr;
  void* noCapture_ = nullptr;
  CRITICAL_SECTION lock_;
};
