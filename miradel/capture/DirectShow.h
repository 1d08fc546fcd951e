// The DirectShow headers as the capture code uses them. Windows only.
#pragma once

// (The build defines STRSAFE_NO_DEPRECATE: <dshow.h> pulls in strsafe.h.)
#include <windows.h>

#include <dshow.h>
#include <qedit.h>

// The Sample Grabber filter (qedit.dll); the MinGW headers declare its
// interfaces but not its class id.
const GUID CLSID_VeskSampleGrabber = {0xC1F400A0, 0x3F08, 0x11D3, {0x9F, 0x0B, 0x00, 0x60, 0x08, 0x03, 0x9E, 0x37}};

// Frees a media type that DirectShow allocated (the format block, the
// unknown it may carry, and the structure itself).
void FreeMediaTypeContents(AM_MEDIA_TYPE& type);
void DeleteMediaType(AM_MEDIA_TYPE* type);

#include <cstring>

#include "picture/DibHeader.h"

// The portable picture code's copy of a bitmap header (same layout).
inline DIBHEADER ToDib(const BITMAPINFOHEADER& header) {
  DIBHEADER dib;
  static_assert(sizeof dib == sizeof header, "BITMAPINFOHEADER layout");
  memcpy(&dib, &header, sizeof dib);
  return dib;
}
