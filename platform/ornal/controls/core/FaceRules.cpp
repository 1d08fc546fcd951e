/*
 * Chooses the face picture file a contact shows: a custom file only when its name is bare and the
 * file exists, else the clamped standard face if it exists, else the fallback face, returned
 * without any check.
 */
#include "FaceRules.h"

#include "GbkText.h"

namespace faces {

int SafeFaceIndex(int face) { return face >= 0 && face < kFaceCount ? face : kFallbackFace; }

std::string FaceFilePath(const std::string& folder, bool customFace, const std::string& customFile,
                         int face, bool (*exists)(const std::string&)) {
  if (customFace && gbk::IsBareFileName(customFile)) {
    std::string path = folder + "\\Images\\CustomFace\\" + customFile;
    if (exists(path)) return path;
  }
  std::string path = folder + "\\Images\\UserFace\\" + std::to_string(SafeFaceIndex(face)) + ".bmp";
  if (exists(path)) return path;
  return folder + "\\Images\\UserFace\\" + std::to_string(kFallbackFace) + ".bmp";
}

}  // namespace faces
