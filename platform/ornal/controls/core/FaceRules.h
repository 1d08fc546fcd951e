// Contact faces: which picture file a contact shows. Names and numbers come
// from the network, so a custom-face name is used only as a bare file name and
// a face number outside the shipped faces shows the fallback face.
#pragma once

#include <string>

namespace faces {

// Faces. The shipped standard faces are 0 .. kFaceCount-1; face 4 is the
// fallback for any number outside them.
const int kFaceCount = 20;
const int kFallbackFace = 4;
int SafeFaceIndex(int face);
// "%s\Images\UserFace\%d.bmp" or, for an acceptable custom face,
// "%s\Images\CustomFace\%s"; exists() answers whether a file is there.
std::string FaceFilePath(const std::string& folder, bool customFace, const std::string& customFile,
                         int face, bool (*exists)(const std::string&));

}  // namespace faces
