#include "FaceRules.h"

namespace faces {

int SafeFaceIndex(int face) { return face >= 0 && face < kFaceCount ? face : kFallbackFace; }

bool IsBareFileName(const std::string& name) {
  if (name.empty() || name == "." || name.find("..") != std::string::npos) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(name[i]);
    if (c >= 0x81 && c <= 0xFE && i + 1 < name.size()) {
      ++i;  // a trail byte may be 0x5C and is no separator
      continue;
    }
    if (c == '\\' || c == '/' || c == ':' || c < 0x20) return false;
  }
  return true;
}

std::string FaceFilePath(const std::string& folder, bool customFace, const std::string& customFile,
                         int face, bool (*exists)(const std::string&)) {
  if (customFace && IsBareFileName(customFile)) {
    std::string path = folder + "\\Images\\CustomFace\\" + customFile;
    if (exists(path)) return path;
  }
  std::string path = folder + "\\Images\\UserFace\\" + std::to_string(SafeFaceIndex(face)) + ".bmp";
  if (exists(path)) return path;
  return folder + "\\Images\\UserFace\\" + std::to_string(kFallbackFace) + ".bmp";
}

}  // namespace faces
