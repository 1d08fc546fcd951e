/*
 * Opens the capture device's recording-volume control and the speaker control, and reads their
 * range, steps and current values at opening. The change callbacks it registers return the value
 * without acting on it. CloseInputControl puts back the recording volume read at opening, which is
 * why the destructor closes both controls.
 */
#include "VolumeMixer.h"

VolumeMixer::~VolumeMixer() {
  CloseInputControl();
  CloseOutputControl();
}

int VolumeMixer::IgnoreChange(int value, void*) { return value; }

int VolumeMixer::OpenInputControl(int device) {
  CloseInputControl();
  inputDevice_ = device;
  const int opened = input_.Open(device);
  input_.SetCallback(&VolumeMixer::IgnoreChange, this);
  input_.SetSelectionCallback(&VolumeMixer::IgnoreChange, this);
  inputSelection_ = input_.CurrentSource();
  inputMaximum_ = input_.Maximum();
  inputMinimum_ = input_.Minimum();
  inputVolume_ = input_.GetVolume();
  inputSteps_ = input_.Steps();
  return opened;
}

void VolumeMixer::CloseInputControl() {
  // An inputVolume_ of -1 means nothing was read, so nothing is written back. It is reset after
  // closing, so a second close writes nothing.
  if (input_.IsOpen() && inputVolume_ >= 0 && input_.GetVolume() != inputVolume_) input_.SetVolume(inputVolume_);
  input_.Close();
  inputVolume_ = -1;
}

int VolumeMixer::OpenOutputControl(int) {
  CloseOutputControl();
  outputDevice_ = -1;
  const int opened = output_.Open(outputDevice_, MIXERLINE_COMPONENTTYPE_DST_SPEAKERS);
  output_.SetCallback(&VolumeMixer::IgnoreChange, this);
  output_.SetMuteCallback(&VolumeMixer::IgnoreChange, this);
  outputMaximum_ = output_.Maximum();
  outputMinimum_ = output_.Minimum();
  outputVolume_ = output_.GetVolume();
  outputSteps_ = output_.Steps();
  outputMute_ = output_.GetMute();
  return opened;
}

void VolumeMixer::CloseOutputControl() { output_.Close(); }
