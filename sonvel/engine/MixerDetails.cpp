/*
 * Wraps the three mixer calls that the volume controls use: look up one control of a type on a
 * line, read a control's unsigned values, and write one value to every channel. Values pass
 * through a vector of MIXERCONTROLDETAILS_UNSIGNED whose size sets the channel count.
 */
#include "MixerDetails.h"

namespace mixer_details {
namespace {
// The details point into the vector, which must outlive them and must not be resized while they
// are in use.
MIXERCONTROLDETAILS UnsignedDetails(DWORD controlId, std::vector<MIXERCONTROLDETAILS_UNSIGNED>* values) {
  MIXERCONTROLDETAILS details = {};
  details.cbStruct = sizeof(details);
  details.dwControlID = controlId;
  details.cChannels = static_cast<DWORD>(values->size());
  details.cbDetails = sizeof(MIXERCONTROLDETAILS_UNSIGNED);
  details.paDetails = values->data();
  return details;
}
}  // namespace

bool FindControl(HMIXER mixer, DWORD lineId, DWORD controlType, MIXERCONTROLA* control) {
  MIXERLINECONTROLSA controls = {};
  controls.cbStruct = sizeof(controls);
  controls.dwLineID = lineId;
  controls.dwControlType = controlType;
  controls.cControls = 1;
  controls.cbmxctrl = sizeof(MIXERCONTROLA);
  controls.pamxctrl = control;
  // The cbStruct of the one control to be filled is set along with the request's own.
  control->cbStruct = sizeof(MIXERCONTROLA);
  return mixerGetLineControlsA(reinterpret_cast<HMIXEROBJ>(mixer), &controls,
                               MIXER_GETLINECONTROLSF_ONEBYTYPE | MIXER_OBJECTF_HMIXER) == MMSYSERR_NOERROR;
}

bool ReadValues(HMIXER mixer, DWORD controlId, int channels, std::vector<DWORD>* values) {
  // A count below 1 becomes 1, a single uniform value; on failure *values is left as it was.
  if (channels < 1) channels = 1;
  std::vector<MIXERCONTROLDETAILS_UNSIGNED> raw(channels);
  MIXERCONTROLDETAILS details = UnsignedDetails(controlId, &raw);
  if (mixerGetControlDetailsA(reinterpret_cast<HMIXEROBJ>(mixer), &details,
                              MIXER_GETCONTROLDETAILSF_VALUE | MIXER_OBJECTF_HMIXER) != MMSYSERR_NOERROR)
    return false;
  values->clear();
  for (const MIXERCONTROLDETAILS_UNSIGNED& v : raw) values->push_back(v.dwValue);
  return true;
}

bool WriteValues(HMIXER mixer, DWORD controlId, int channels, DWORD value) {
  if (channels < 1) channels = 1;
  std::vector<MIXERCONTROLDETAILS_UNSIGNED> raw(channels);
  // The same value goes to each channel, so a two-channel write also evens out the balance.
  for (MIXERCONTROLDETAILS_UNSIGNED& v : raw) v.dwValue = value;
  MIXERCONTROLDETAILS details = UnsignedDetails(controlId, &raw);
  return mixerSetControlDetails(reinterpret_cast<HMIXEROBJ>(mixer), &details,
                                MIXER_SETCONTROLDETAILSF_VALUE | MIXER_OBJECTF_HMIXER) == MMSYSERR_NOERROR;
}

}  // namespace mixer_details
