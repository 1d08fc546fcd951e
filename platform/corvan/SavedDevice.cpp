/*
 * Reads key from section Devices of folder's AudioVideo.ini into a 256-byte buffer, truncating
 * longer names.
 */
#include "SavedDevice.h"

#include <windows.h>

namespace corvan {

std::string SavedDevice(const std::string& folder, const char* key) {
  char text[256] = {};
  ::GetPrivateProfileStringA("Devices", key, "", text, sizeof text, (folder + "\\AudioVideo.ini").c_str());
  return text;
}

}  // namespace corvan
