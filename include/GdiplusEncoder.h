// The GDI+ encoder of a picture format ("image/png", "image/jpeg"), for
// Image::Save. Include after <windows.h> and <gdiplus.h>.
#pragma once

#include <memory>

namespace gdiplus_util {

// False when GDI+ has no encoder of that type (or is not started).
inline bool FindImageEncoder(const wchar_t* mimeType, CLSID& clsid) {
  UINT count = 0, bytes = 0;
  if (Gdiplus::GetImageEncodersSize(&count, &bytes) != Gdiplus::Ok || bytes == 0) return false;
  std::unique_ptr<char[]> buffer(new char[bytes]);
  auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.get());
  if (Gdiplus::GetImageEncoders(count, bytes, codecs) != Gdiplus::Ok) return false;
  for (UINT i = 0; i < count; ++i)
    if (wcscmp(codecs[i].MimeType, mimeType) == 0) {
      clsid = codecs[i].Clsid;
      return true;
    }
  return false;
}

}  // namespace gdiplus_util
