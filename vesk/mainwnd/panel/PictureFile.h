// Pictures of files for the owner-drawn lists: a BMP through the system, any
// other picture (GIF, PNG, JPEG: custom faces are often GIFs) through GDI+.
#pragma once

#include <windows.h>

#include <string>

namespace panel {

// GDI+ started for the process (once; later calls do nothing).
void StartGdiplus();

// The picture of a file as a device-independent bitmap (its first frame);
// null when the file is missing or holds no picture. The caller deletes it.
HBITMAP LoadPictureFile(const std::string& path);

}  // namespace panel
