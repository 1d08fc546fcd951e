#pragma once

// A volume control of the sound card's mixer as the automatic gain sees it.
// The operations keep the slot order of the mixer controls that implement it.
class IVolumeControl {
 public:
  virtual int Enabled() = 0;
  virtual int Steps() = 0;
  virtual int Minimum() = 0;
  virtual int Maximum() = 0;
  // -1 when the volume cannot be read.
  virtual int GetVolume() = 0;
  // Writes nothing when v lies outside [Minimum, Maximum].
  virtual void SetVolume(int v) = 0;

 protected:
  virtual ~IVolumeControl() = default;
};
