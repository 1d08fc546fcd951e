/*
 * Declares the wave-in recording volume control, whose state is what Open reads from the mixer;
 * Close clears it, and every getter goes through the current source index.
 */
#pragma once
#include <windows.h>
#include <mmsystem.h>

#include <vector>

#include "IVolumeControl.h"
#include "MixerCallback.h"

// The recording volume of a wave-in device: the volume control of the source
// that the recording destination's selector has chosen (or the only source).
// Opened without change notifications.
class InputVolumeControl : public IVolumeControl {
 public:
  InputVolumeControl() = default;
  ~InputVolumeControl() override;
  InputVolumeControl(const InputVolumeControl&) = delete;
  InputVolumeControl& operator=(const InputVolumeControl&) = delete;

  int Enabled() override;
  int Steps() override;
  int Minimum() override;
  int Maximum() override;
  int GetVolume() override;
  void SetVolume(int v) override;
  virtual void SetCallback(MixerValueCallback callback, void* user);
  virtual int Open(int device);
  virtual void Close();
  virtual void SetSelectionCallback(MixerValueCallback callback, void* user);
  virtual void OnControlChange(DWORD controlId);

  bool IsOpen() const { return open_; }
  // -1 when no source is current.
  int CurrentSource() const { return current_; }

 private:
  // One entry per source connection of the recording destination, in the mixer's dwSource order;
  // with hasVolume false the volume fields keep their zero defaults.
  struct tagMixerSource {
    DWORD lineId = 0;
    DWORD componentType = 0;
    char shortName[MIXER_SHORT_NAME_CHARS] = {};
    bool hasVolume = false;
    DWORD volumeId = 0;
    bool enabled = false;
    DWORD minimum = 0, maximum = 0, steps = 0;
    void SetVolumeControl(const MIXERCONTROLA& control);
  };
  const tagMixerSource* Current() const;
  void ReadSources(const MIXERLINEA& destination);
  void ReadDestinationControls(const MIXERLINEA& destination);
  int ReadSelection();

  bool open_ = false;
  int device_ = 0;
  HMIXER mixer_ = nullptr;
  int channels_ = 0;
  std::vector<tagMixerSource> sources_;
  // ID of the destination's mux control, -1 without one; selectorItems_ holds its item count.
  long selectorId_ = -1;
  long selectorItems_ = -1;
  // Index into sources_ of the recording source, -1 when none is known.
  int current_ = -1;
  MixerValueCallback volumeCallback_ = nullptr;
  void* volumeUser_ = nullptr;
  MixerValueCallback selectionCallback_ = nullptr;
  void* selectionUser_ = nullptr;
};
