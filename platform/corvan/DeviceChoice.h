// Which of the sound library's devices the user chose in the sound and video
// settings ("AudioVideo.ini", section "Devices", keys "Microphone" and
// "Speaker", the devices' names as the settings listed them). The settings
// list the system's wave devices, whose names are cut at 31 characters, and
// the sound library lists DirectSound's: a saved name matches a listed one
// that is the same, or that begins with it when the saved one was cut.
// Portable.
#pragma once

#include <string>
#include <vector>

namespace corvan {

// The index of the chosen device in names; fallback when nothing was chosen
// or the device is not there any more.
int ChosenDevice(const std::string& saved, const std::vector<std::string>& names, int fallback);

}  // namespace corvan
