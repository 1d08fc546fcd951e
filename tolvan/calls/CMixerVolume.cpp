/*
 * Opens mixer device 0 and walks its destination lines for the wanted component type. When a
 * source type is given, it then walks that destination's source lines. On the line found it
 * fetches the one control of the wanted type. Every failing step closes the handle, so a failed
 * Init leaves the object closed. Values pass as one signed LONG treated as a single channel;
 * CMixerVolume chooses speakers or wave-in as the destination and clamps what it writes to its
 * maximum.
 */
#include "CMixerVolume.h"

namespace {

const DWORD kSpeakers = MIXERLINE_COMPONENTTYPE_DST_SPEAKERS;
const DWORD kWaveIn = MIXERLINE_COMPONENTTYPE_DST_WAVEIN;

// Only these unit kinds are read as one four-byte value per channel, as Exchange does. Controls of
// any other unit kind, such as custom ones, are refused in Init.
bool UnitsOfFourBytes(DWORD controlType) {
  switch (controlType & MIXERCONTROL_CT_UNITS_MASK) {
    case MIXERCONTROL_CT_UNITS_BOOLEAN:
    case MIXERCONTROL_CT_UNITS_SIGNED:
    case MIXERCONTROL_CT_UNITS_UNSIGNED:
    case MIXERCONTROL_CT_UNITS_DECIBELS:
    case MIXERCONTROL_CT_UNITS_PERCENT:
      return true;
    default:
      return false;
  }
}

}  // namespace

bool CMixerBase::Init(DWORD destinationType, DWORD sourceType, DWORD controlType) {
  // A second Init first releases the handle of the earlier one.
  Close();
  if (mixerGetNumDevs() == 0) return false;  // no mixer device present
  if (mixerOpen(&m_hMixer, 0, 0, 0, MIXER_OBJECTF_MIXER) != MMSYSERR_NOERROR) {
    m_hMixer = nullptr;
    return false;
  }
  MIXERCAPSA caps = {};
  if (mixerGetDevCapsA(UINT_PTR(m_hMixer), &caps, sizeof caps) != MMSYSERR_NOERROR) {
    Close();
    return false;
  }
  MIXERLINEA line = {};
  bool found = false;
  // The loop stops at the first destination of the matching type, so line still holds that
  // destination for the source search and the control lookup.
  for (DWORD d = 0; d < caps.cDestinations && !found; ++d) {
    line = MIXERLINEA();
    line.cbStruct = sizeof line;
    line.dwDestination = d;
    if (mixerGetLineInfoA(HMIXEROBJ(m_hMixer), &line, MIXER_GETLINEINFOF_DESTINATION) != MMSYSERR_NOERROR) continue;
    found = line.dwComponentType == destinationType;
  }
  if (!found) {
    Close();  // the destination line was not found
    return false;
  }
  m_strDestName = line.szName;
  m_strLineName = line.szName;
  m_strShortName = line.szShortName;
  m_dwChannels = line.cChannels;
  // With no source, line stays the destination itself and its control is the one used, such as the
  // speakers' master volume.
  if (sourceType != kMixerNoSource) {
    DWORD destination = line.dwDestination, sources = line.cConnections;
    found = false;
    // The sources are searched only under the destination found above; the first matching
    // component type wins.
    for (DWORD s = 0; s < sources && !found; ++s) {
      line = MIXERLINEA();
      line.cbStruct = sizeof line;
      line.dwDestination = destination;
      line.dwSource = s;
      if (mixerGetLineInfoA(HMIXEROBJ(m_hMixer), &line, MIXER_GETLINEINFOF_SOURCE) != MMSYSERR_NOERROR) continue;
      found = line.dwComponentType == sourceType;
    }
    if (!found) {
      Close();  // the source line was not found
      return false;
    }
    m_strLineName = line.szName;
    m_strShortName = line.szShortName;
    m_dwChannels = line.cChannels;
  }
  if (line.cControls == 0) {
    Close();  // no controls on this line
    return false;
  }
  MIXERLINECONTROLSA controls = {};
  controls.cbStruct = sizeof controls;
  controls.dwLineID = line.dwLineID;
  controls.dwControlType = controlType;
  controls.cControls = 1;
  controls.cbmxctrl = sizeof m_control;
  controls.pamxctrl = &m_control;
  m_control.cbStruct = sizeof m_control;
  // ONEBYTYPE fills exactly the one MIXERCONTROLA pointed to. Success alone is not enough: the
  // control's units must also be four-byte ones.
  if (mixerGetLineControlsA(HMIXEROBJ(m_hMixer), &controls, MIXER_GETLINECONTROLSF_ONEBYTYPE) != MMSYSERR_NOERROR ||
      !UnitsOfFourBytes(m_control.dwControlType)) {
    Close();  // no such control, or units of another size
    return false;
  }
  return true;
}

void CMixerBase::Close() {
  if (m_hMixer) mixerClose(m_hMixer);
  m_hMixer = nullptr;
}

// One value of the control, read or written as a single channel.
bool CMixerBase::Exchange(LONG& value, bool write) {
  if (!m_hMixer) return false;
  // A single signed detail. A read fills it; a write sends the caller's value. Because cChannels
  // is 1, the mixer treats every channel as one uniform value.
  MIXERCONTROLDETAILS_SIGNED one = {};
  one.lValue = value;
  MIXERCONTROLDETAILS details = {};
  details.cbStruct = sizeof details;
  details.dwControlID = m_control.dwControlID;
  details.cChannels = 1;
  details.cbDetails = sizeof one;
  details.paDetails = &one;
  MMRESULT r = write ? mixerSetControlDetails(HMIXEROBJ(m_hMixer), &details, MIXER_SETCONTROLDETAILSF_VALUE)
                     : mixerGetControlDetailsA(HMIXEROBJ(m_hMixer), &details, MIXER_GETCONTROLDETAILSF_VALUE);
  // On failure the caller's value is left unchanged.
  if (r != MMSYSERR_NOERROR) return false;
  value = one.lValue;
  return true;
}

bool CMixerVolume::Init(DWORD sourceType, DWORD controlType, int fullRange, int) {
  // No source means the speakers' own control. A source, such as the microphone, is looked for
  // under the wave-input destination.
  DWORD destination = sourceType == kMixerNoSource ? kSpeakers : kWaveIn;
  if (!CMixerBase::Init(destination, sourceType, controlType)) return false;
  // With fullRange, the maximum becomes the span of the control's bounds, for example 65535 for
  // bounds 0..65535. Otherwise the default 65535 stays.
  if (fullRange) m_nMax = int(m_control.Bounds.lMaximum - m_control.Bounds.lMinimum);
  GetVolume();
  return true;
}

int CMixerVolume::GetVolume() {
  LONG v = 0;
  return ReadValue(v) ? int(v) : 0;
}

void CMixerVolume::SetVolume(int value) {
  // For example, with a maximum of 65535, -1 becomes 32767 and 70000 becomes 65535.
  if (value < 0) value = m_nMax / 2;
  if (value > m_nMax) value = m_nMax;
  WriteValue(value);
}
