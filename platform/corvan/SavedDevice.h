// The device the user chose in the sound and video settings: the name kept
// under key ("Microphone", "Speaker" or "Camera") in section "Devices" of
// "<folder>\AudioVideo.ini"; empty when none was chosen. Windows only.
#pragma once

#include <string>

namespace corvan {

std::string SavedDevice(const std::string& folder, const char* key);

}  // namespace corvan
