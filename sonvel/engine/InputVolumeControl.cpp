/*
 * Finds the recording volume of a wave-in device through its mixer. Open reads the wave-in
 * destination, with one entry per source line and its volume control. It then reads the
 * destination's own controls, where a selector (mux) or, for a single source, a volume control may
 * sit. The source the selector has chosen, or else the first, becomes current. After that every
 * query and change goes to the current source's volume control, giving -1 or doing nothing when
 * there is none; OnControlChange re-reads the volume or the selection for a given control ID.
 */
#include "InputVolumeControl.h"

#include <cstring>

#include "DeviceFailure.h"
#include "MixerDetails.h"

InputVolumeControl::~InputVolumeControl() { Close(); }

void InputVolumeControl::tagMixerSource::SetVolumeControl(const MIXERCONTROLA& control) {
  hasVolume = true;
  volumeId = control.dwControlID;
  enabled = (control.fdwControl & MIXERCONTROL_CONTROLF_DISABLED) == 0;
  minimum = control.Bounds.dwMinimum;
  maximum = control.Bounds.dwMaximum;
  steps = control.Metrics.cSteps;
}

// -1 or an index beyond the sources gives null, which every getter turns into its "none" result.
const InputVolumeControl::tagMixerSource* InputVolumeControl::Current() const {
  if (current_ < 0 || current_ >= static_cast<int>(sources_.size())) return nullptr;
  return &sources_[current_];
}

int InputVolumeControl::Enabled() {
  const tagMixerSource* s = Current();
  return s && s->hasVolume && s->enabled ? 1 : 0;
}

int InputVolumeControl::Steps() {
  const tagMixerSource* s = Current();
  return s && s->hasVolume ? static_cast<int>(s->steps) : -1;
}

int InputVolumeControl::Minimum() {
  const tagMixerSource* s = Current();
  return s && s->hasVolume ? static_cast<int>(s->minimum) : -1;
}

int InputVolumeControl::Maximum() {
  const tagMixerSource* s = Current();
  return s && s->hasVolume ? static_cast<int>(s->maximum) : -1;
}

int InputVolumeControl::GetVolume() {
  const tagMixerSource* s = Current();
  std::vector<DWORD> values;
  // One channel is read, so a per-channel control reports a single uniform value.
  if (!open_ || !s || !s->hasVolume || !mixer_details::ReadValues(mixer_, s->volumeId, 1, &values)) return -1;
  return static_cast<int>(values[0]);
}

void InputVolumeControl::SetVolume(int v) {
  const tagMixerSource* s = Current();
  // Values outside the control's bounds are dropped without a call.
  if (!open_ || !s || !s->hasVolume || v < static_cast<int>(s->minimum) || v > static_cast<int>(s->maximum)) return;
  mixer_details::WriteValues(mixer_, s->volumeId, 1, static_cast<DWORD>(v));
}

void InputVolumeControl::SetCallback(MixerValueCallback callback, void* user) {
  volumeCallback_ = callback;
  volumeUser_ = user;
}

void InputVolumeControl::SetSelectionCallback(MixerValueCallback callback, void* user) {
  selectionCallback_ = callback;
  selectionUser_ = user;
}

int InputVolumeControl::Open(int device) {
  Close();
  device_ = device;
  // Having no mixer at all is not reported as a failure; only a failing open is.
  if (mixerGetNumDevs() == 0) return 0;
  // The wave-in device ID is mapped to its mixer; no callback is given, so the mixer sends no
  // change notices.
  const MMRESULT result = mixerOpen(&mixer_, static_cast<UINT>(device), 0, 0, MIXER_OBJECTF_WAVEIN);
  if (result != MMSYSERR_NOERROR) {
    mixer_ = nullptr;
    Close();
    return DeviceFailedMm("microphone mixer", "opening the mixer device", result);
  }
  MIXERLINEA destination = {};
  destination.cbStruct = sizeof(destination);
  destination.dwComponentType = MIXERLINE_COMPONENTTYPE_DST_WAVEIN;
  if (mixerGetLineInfoA(reinterpret_cast<HMIXEROBJ>(mixer_), &destination,
                        MIXER_GETLINEINFOF_COMPONENTTYPE | MIXER_OBJECTF_HMIXER) != MMSYSERR_NOERROR) {
    Close();
    return 0;
  }
  channels_ = static_cast<int>(destination.cChannels);
  // Sources come before destination controls, because ReadDestinationControls needs to know how
  // many sources there are and whether any already has a volume control.
  ReadSources(destination);
  ReadDestinationControls(destination);
  open_ = true;
  // Without a selector the first source records; a destination without
  // sources has no current source at all.
  current_ = sources_.empty() ? -1 : 0;
  if (selectorId_ != -1) current_ = ReadSelection();
  return 1;
}

void InputVolumeControl::ReadSources(const MIXERLINEA& destination) {
  // Every connection gets an entry first, so an entry's index always equals the source's dwSource,
  // even when reading that line fails and the entry stays without name or volume.
  sources_.assign(destination.cConnections, tagMixerSource());
  for (DWORD i = 0; i < destination.cConnections; ++i) {
    MIXERLINEA line = {};
    line.cbStruct = sizeof(line);
    line.dwDestination = destination.dwDestination;
    line.dwSource = i;
    if (mixerGetLineInfoA(reinterpret_cast<HMIXEROBJ>(mixer_), &line,
                          MIXER_GETLINEINFOF_SOURCE | MIXER_OBJECTF_HMIXER) != MMSYSERR_NOERROR)
      continue;
    tagMixerSource& s = sources_[i];
    s.componentType = line.dwComponentType;
    s.lineId = line.dwLineID;
    std::memcpy(s.shortName, line.szShortName, sizeof(s.shortName));
    // Terminated in case the copied name fills the whole array.
    s.shortName[sizeof(s.shortName) - 1] = '\0';
    MIXERCONTROLA volume = {};
    if (mixer_details::FindControl(mixer_, line.dwLineID, MIXERCONTROL_CONTROLTYPE_VOLUME, &volume))
      s.SetVolumeControl(volume);
  }
}

void InputVolumeControl::ReadDestinationControls(const MIXERLINEA& destination) {
  selectorId_ = selectorItems_ = -1;
  if (destination.cControls == 0) return;
  std::vector<MIXERCONTROLA> controls(destination.cControls);
  MIXERLINECONTROLSA request = {};
  request.cbStruct = sizeof(request);
  request.dwLineID = destination.dwLineID;
  request.cControls = destination.cControls;
  request.cbmxctrl = sizeof(MIXERCONTROLA);
  request.pamxctrl = controls.data();
  for (MIXERCONTROLA& c : controls) c.cbStruct = sizeof(MIXERCONTROLA);
  if (mixerGetLineControlsA(reinterpret_cast<HMIXEROBJ>(mixer_), &request,
                            MIXER_GETLINECONTROLSF_ALL | MIXER_OBJECTF_HMIXER) != MMSYSERR_NOERROR)
    return;
  bool anySourceVolume = false;
  for (const tagMixerSource& s : sources_) anySourceVolume = anySourceVolume || s.hasVolume;
  // Controls are taken in the mixer's order: the first mux ends the scan, so a destination volume
  // control listed after it is never given to the single source.
  for (const MIXERCONTROLA& c : controls) {
    if (c.dwControlType == MIXERCONTROL_CONTROLTYPE_MUX) {
      selectorId_ = static_cast<long>(c.dwControlID);
      selectorItems_ = static_cast<long>(c.cMultipleItems);
      return;
    }
    // A recording destination with one source may carry that source's
    // volume itself.
    if (c.dwControlType == MIXERCONTROL_CONTROLTYPE_VOLUME && !anySourceVolume && sources_.size() == 1) {
      sources_[0].SetVolumeControl(c);
      anySourceVolume = true;
    }
  }
}

int InputVolumeControl::ReadSelection() {
  // Item counts outside 1..256 are refused before the two arrays are sized from them.
  if (selectorItems_ <= 0 || selectorItems_ > 256) return -1;
  const DWORD items = static_cast<DWORD>(selectorItems_);
  std::vector<MIXERCONTROLDETAILS_LISTTEXTA> texts(items);
  std::vector<MIXERCONTROLDETAILS_BOOLEAN> selected(items);
  MIXERCONTROLDETAILS details = {};
  details.cbStruct = sizeof(details);
  details.dwControlID = static_cast<DWORD>(selectorId_);
  // One uniform channel with cMultipleItems entries: the same details fetch first the item names,
  // then the per-item booleans.
  details.cChannels = 1;
  details.cMultipleItems = items;
  details.cbDetails = sizeof(MIXERCONTROLDETAILS_LISTTEXTA);
  details.paDetails = texts.data();
  HMIXEROBJ object = reinterpret_cast<HMIXEROBJ>(mixer_);
  if (mixerGetControlDetailsA(object, &details, MIXER_GETCONTROLDETAILSF_LISTTEXT | MIXER_OBJECTF_HMIXER) !=
      MMSYSERR_NOERROR)
    return -1;
  details.cbDetails = sizeof(MIXERCONTROLDETAILS_BOOLEAN);
  details.paDetails = selected.data();
  if (mixerGetControlDetailsA(object, &details, MIXER_GETCONTROLDETAILSF_VALUE | MIXER_OBJECTF_HMIXER) !=
      MMSYSERR_NOERROR)
    return -1;
  // Only the first selected item counts. Its name is matched against the sources' short names; no
  // match gives -1, as does no item being selected.
  for (DWORD i = 0; i < items; ++i) {
    if (!selected[i].fValue) continue;
    char name[MIXER_LONG_NAME_CHARS] = {};
    // The copy stops one short, so the zero from the initializer ends the name.
    std::memcpy(name, texts[i].szName, sizeof(name) - 1);
    for (size_t s = 0; s < sources_.size(); ++s)
      if (std::strcmp(sources_[s].shortName, name) == 0) return static_cast<int>(s);
    return -1;
  }
  return -1;
}

void InputVolumeControl::OnControlChange(DWORD controlId) {
  const tagMixerSource* s = Current();
  if (s && s->hasVolume && controlId == s->volumeId) {
    const int volume = GetVolume();
    if (volume != -1 && volumeCallback_) volumeCallback_(volume, volumeUser_);
  } else if (selectorId_ != -1 && controlId == static_cast<DWORD>(selectorId_)) {
    // The new selection is reported even when it is -1.
    current_ = ReadSelection();
    if (selectionCallback_) selectionCallback_(current_, selectionUser_);
  }
}

void InputVolumeControl::Close() {
  if (mixer_) mixerClose(mixer_);
  mixer_ = nullptr;
  open_ = false;
  sources_.clear();
  // device_ and the callbacks survive Close; everything read from the mixer is cleared.
  selectorId_ = selectorItems_ = -1;
  current_ = -1;
  channels_ = 0;
}
