#pragma once
#include <cstdint>
#include <memory>
#include <mutex>

#include "AutoGain.h"
#include "EchoCancellerCore.h"
#include "HighPassFilter.h"
#include "VoiceActivityDetector.h"

class AudioFrame;
class FramePool;
class IVolumeControl;

// Called once for every near frame that leaves the canceller: samples are the
// processed 320 samples, frame the near frame that triggered the call.
typedef void (*AudioCaptureCallback)(void* user, AudioFrame* frame, const int16_t* samples, int lenBytes);

// Sits between the devices and the caller: keeps the newest captured (near)
// and played (far) frames in a small queue, pairs each near frame with its far
// frame, cancels the echo, steers the microphone volume and hands the result
// to the capture callback. It also prepares the frames about to be played.
class EchoCanceller {
 public:
  enum { kFrameBytes = 640, kFrameSamples = 320, kBlocksPerFrame = 10 };

  EchoCanceller();
  virtual ~EchoCanceller();
  EchoCanceller(const EchoCanceller&) = delete;
  EchoCanceller& operator=(const EchoCanceller&) = delete;

  // Only (16000, 20) is accepted; 0 otherwise (the canceller stays not ready).
  int Init(int rate, int ms);
  void Reset();
  void SetCallback(void* user, AudioCaptureCallback callback);
  void SetAec(int on) { aecOn_ = on; }
  void SetAutoGain(int on) { autoGainOn_ = on; }
  void SetMicrophoneControl(IVolumeControl* control) { autoGain_.SetMicrophone(control); }

  // The device hands in its frame through *frame and goes on with whatever
  // frame *frame holds afterwards (never null: while the canceller is not
  // ready the device keeps its own frame).
  int OnNearFrame(AudioFrame** frame);
  int OnFarFrame(AudioFrame** frame);
  // Dithers an all-zero frame and high-pass filters what is about to be played.
  int PreparePlayback(int16_t* samples, int lenBytes);

  bool Ready() const { return !notReady_; }
  int AecOn() const { return aecOn_; }
  int AutoGainOn() const { return autoGainOn_; }
  int QueuedFrames() const;
  // Frames dropped to realign the streams since Init.
  int DroppedFarFrames() const { return droppedFar_; }
  int DroppedNearFrames() const { return droppedNear_; }
  EchoCancellerCore& Core() { return core_; }
  AutoGain& Gain() { return autoGain_; }

 private:
  // Queues the device's frame and gives the device a free one; false (and
  // nothing changes) when the canceller cannot take it.
  bool Exchange(AudioFrame** frame, int kind);
  void Pair();
  void ProcessPair(AudioFrame* far, AudioFrame* near);
  // Scales a near frame that skips the core by the echo reduction of the
  // recent processed frames, so that no burst of raw echo goes out.
  void SuppressSkippedFrame(int16_t* samples);

  EchoCancellerCore core_;
  int aecOn_ = 0;
  int dropNextFar_ = 0;
  int dropNextNear_ = 0;
  int droppedFar_ = 0;
  int droppedNear_ = 0;
  void* user_ = nullptr;
  AudioCaptureCallback callback_ = nullptr;
  int notReady_ = 1;
  std::unique_ptr<FramePool> pool_;
  int frameSamples_ = kFrameSamples;
  int frameMs_ = 20;
  VoiceActivityDetector farVad_, nearVad_;
  HighPassFilter playbackFilter_, captureFilter_;
  AutoGain autoGain_;
  int autoGainOn_ = 1;
  int16_t holding_[kFrameSamples] = {};
  // Smoothed power of the recent frames before and after the core.
  double recentIn_ = 0.0, recentOut_ = 0.0;
  std::recursive_mutex lock_;
};
