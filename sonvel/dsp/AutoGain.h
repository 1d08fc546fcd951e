#pragma once

#include "LevelMeter.h"

class AudioFrame;
class IVolumeControl;

// Steers the microphone volume once per pairing: it measures the captured
// frame's peak, follows how often the near and the far speaker are active,
// accumulates small up and down votes and moves the volume in steps of 192.
class AutoGain {
 public:
  AutoGain();

  // The microphone control to steer (not owned; null detaches).
  void SetMicrophone(IVolumeControl* control) { microphone_ = control; }
  IVolumeControl* Microphone() const { return microphone_; }

  // far may be null. Returns 0 when nothing could be measured or steered.
  int Run(const AudioFrame* far, const AudioFrame* near);

  int Accumulator() const { return accumulator_; }
  double FarAverage() const { return farAverage_; }
  int LastVolumeSet() const { return lastVolume_; }

  // The frame counter is shared by every gain of the library.
  static void ResetFrameCounter();

 private:
  IVolumeControl* microphone_ = nullptr;
  LevelMeter meter_;
  double nearAverage_ = 0.5;
  double farAverage_ = 0.1;
  int lastVolume_ = 0;
  int accumulator_ = 0;
};
