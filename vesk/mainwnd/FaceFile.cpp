/*
 * Picks the picture file shown for a contact in notices. A custom face from the CustomFace folder
 * is used only when its name has no path separators and GDI+ can load it. Otherwise the numbered
 * standard face is used, and standard face 4 when that file is missing.
 */
#include "FaceFile.h"

#include <windows.h>
#include <gdiplus.h>

#include <memory>

#include "Dunmark.h"
#include "MainWndEnv.h"
#include "PictureFile.h"

namespace mainwnd {

namespace {

bool Exists(const std::string& path) { return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

bool LoadsAsPicture(const std::string& path) {
  panel::StartGdiplus();
  if (!Exists(path)) return false;
  // Two passes: the first asks for the wide length including the terminator, and the second fills
  // the buffer.
  int n = ::MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, nullptr, 0);
  if (n <= 0) return false;
  std::wstring wide(static_cast<size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, &wide[0], n);
  std::unique_ptr<Gdiplus::Image> image(Gdiplus::Image::FromFile(wide.c_str()));
  return image && image->GetLastStatus() == Gdiplus::Ok;
}

std::string StandardFace(int face) {
  return ProgramFolder() + "\\Images\\UserFace\\" + std::to_string(face) + ".bmp";
}

}  // namespace

std::string FaceFileFor(const CUserPrimaryInfo& contact) {
  std::string path;
  const std::string& custom = contact.GetCustomFaceFile();
  // A custom face name is a file name, never a path into other folders.
  bool safeName = !custom.empty() && custom.find_first_of("\\/:") == std::string::npos && custom != "..";
  if (contact.GetCustomFace() && safeName) {
    path = ProgramFolder() + "\\Images\\CustomFace\\" + custom;
    if (!LoadsAsPicture(path)) path = StandardFace(contact.GetFace());
  } else {
    path = StandardFace(contact.GetFace());
  }
  // Only a standard face can fail here, since a custom face that loads already exists.
  if (!Exists(path)) path = StandardFace(4);
  return path;
}

}  // namespace mainwnd
