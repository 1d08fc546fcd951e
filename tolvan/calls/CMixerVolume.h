// One volume control of the first Windows audio mixer: the microphone's
// recording level (wave-input destination, microphone source) or the
// speakers' master volume. A mixer or control that cannot be found leaves
// the object closed: GetVolume answers 0 and SetVolume does nothing, so the
// call pages go on without volume control.
#pragma once

#include <windows.h>
#include <mmsystem.h>

#include <string>

#include "TolvanApi.h"

// Source type that stands for "no source line": the destination's own control.
const DWORD kMixerNoSource = 4107;  // MIXERLINE_COMPONENTTYPE_SRC_LAST + 1 in the old numbering
const DWORD kMixerMicrophone = MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE;

class TOLVAN_API CMixerBase {
 public:
  CMixerBase() = default;
  virtual ~CMixerBase() { Close(); }
  CMixerBase(const CMixerBase&) = delete;
  CMixerBase& operator=(const CMixerBase&) = delete;

  bool Init(DWORD destinationType, DWORD sourceType, DWORD controlType);
  void Close();
  bool IsOpen() const { return m_hMixer != nullptr; }

 protected:
  bool ReadValue(LONG& value) { return Exchange(value, false); }
  bool WriteValue(LONG value) { return Exchange(value, true); }
  bool Exchange(LONG& value, bool write);

  std::string m_strLineName, m_strDestName, m_strShortName;
  HMIXER m_hMixer = nullptr;
  MIXERCONTROLA m_control = {};
  DWORD m_dwChannels = 0;
};

class TOLVAN_API CMixerVolume : public CMixerBase {
 public:
  // spare is not read.
  bool Init(DWORD sourceType, DWORD controlType, int fullRange, int spare = 0);
  int GetMax() const { return m_nMax; }
  int GetVolume();
  // Below 0: half of full scale; above full scale: full scale.
  void SetVolume(int value);
  // The value as a switch (no caller in the pages).
  void SetSwitch(uint8_t on) { WriteValue(on ? 1 : 0); }
  bool GetSwitch() {
    LONG v = 0;
    return ReadValue(v) && v != 0;
  }

 private:
  int m_nMax = 65535;
};
