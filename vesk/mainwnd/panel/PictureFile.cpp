/*
 * Loads a picture file as an HBITMAP that the caller deletes. A path with a .bmp extension goes
 * first to LoadImageA as a DIB section. When that yields nothing, or for any other extension, the
 * ANSI path is widened and GDI+ decodes it. Before decoding, StartGdiplus runs its one-time
 * start-up under a once_flag.
 */
#include "PictureFile.h"

#include <gdiplus.h>

#include <memory>
#include <mutex>

namespace panel {

void StartGdiplus() {
  static std::once_flag once;
  std::call_once(once, [] {
    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR token = 0;
    Gdiplus::GdiplusStartup(&token, &input, nullptr);
  });
}

namespace {

bool IsBmp(const std::string& path) {
  size_t dot = path.find_last_of('.');
  if (dot == std::string::npos) return false;
  std::string ext = path.substr(dot + 1);
  // Lowers ASCII letters only, so "A.BMP" and "a.Bmp" both match.
  for (char& c : ext) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return ext == "bmp";
}

}  // namespace

HBITMAP LoadPictureFile(const std::string& path) {
  if (path.empty() || ::GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES) return nullptr;
  if (IsBmp(path)) {
    HBITMAP bmp = static_cast<HBITMAP>(
        ::LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
    // A .bmp file that LoadImageA cannot read still falls through to GDI+.
    if (bmp) return bmp;
  }
  StartGdiplus();
  // With a null buffer and length -1 the call returns the needed size, terminating null included,
  // and the second call fills exactly that many characters.
  int n = ::MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, nullptr, 0);
  if (n <= 0) return nullptr;
  std::wstring wide(static_cast<size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, &wide[0], n);
  std::unique_ptr<Gdiplus::Bitmap> picture(Gdiplus::Bitmap::FromFile(wide.c_str()));
  if (!picture || picture->GetLastStatus() != Gdiplus::Ok || picture->GetWidth() == 0) return nullptr;
  HBITMAP bmp = nullptr;
  // Transparent parts become white, the colour the lists draw as transparent.
  if (picture->GetHBITMAP(Gdiplus::Color(255, 255, 255, 255), &bmp) != Gdiplus::Ok) return nullptr;
  return bmp;
}

}  // namespace panel
