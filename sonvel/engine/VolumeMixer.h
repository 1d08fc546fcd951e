#pragma once
#include "InputVolumeControl.h"
#include "OutputVolumeControl.h"

// The two mixer controls of a call: the recording volume of the capture
// device, which the automatic gain steers, and the loudspeaker volume.
class VolumeMixer {
 public:
  VolumeMixer() = default;
  ~VolumeMixer();
  VolumeMixer(const VolumeMixer&) = delete;
  VolumeMixer& operator=(const VolumeMixer&) = delete;

  // Reopens the recording volume of the wave-in device, remembering the
  // volume found so that CloseInputControl can put it back.
  int OpenInputControl(int device);
  // Writes back the recording volume found at opening when it has been
  // changed since, then closes the control.
  void CloseInputControl();
  // The device is not used: the speakers of the wave mapper are opened.
  int OpenOutputControl(int device);
  void CloseOutputControl();

  InputVolumeControl& Input() { return input_; }
  OutputVolumeControl& Output() { return output_; }
  int InputVolumeAtOpen() const { return inputVolume_; }

 private:
  static int IgnoreChange(int value, void* user);

  InputVolumeControl input_;
  OutputVolumeControl output_;
  int inputDevice_ = 0;
  int outputDevice_ = -1;
  // Values read when the controls were opened.
  int inputSelection_ = -1, inputMaximum_ = -1, inputMinimum_ = -1, inputVolume_ = -1, inputSteps_ = -1;
  int outputMaximum_ = -1, outputMinimum_ = -1, outputVolume_ = -1, outputSteps_ = -1, outputMute_ = -1;
};
