// Writes a picture as a 24-bit BMP file (render channels and capture
// previews). Windows only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "picture/DibHeader.h"

// 1 when the file was written; 0 for a path that is null, empty or longer
// than 259 characters, a picture that cannot be converted, or a file that
// cannot be created or written.
int WriteBmpSnapshot(const uint8_t* picture, size_t size, const VIDEOFORMAT& format, const char* path);
