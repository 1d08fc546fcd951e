#pragma once
#include <windows.h>
#include <mmsystem.h>

#include <vector>

// Small helpers over the mixer's control functions, each a result, never an
// exception: false when the mixer refuses.
namespace mixer_details {

// The first control of the given type on a line.
bool FindControl(HMIXER mixer, DWORD lineId, DWORD controlType, MIXERCONTROLA* control);
// Unsigned (or boolean) values of a control over channels (1: uniform).
bool ReadValues(HMIXER mixer, DWORD controlId, int channels, std::vector<DWORD>* values);
bool WriteValues(HMIXER mixer, DWORD controlId, int channels, DWORD value);

}  // namespace mixer_details
