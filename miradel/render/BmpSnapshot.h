// Snapshots of a picture as a 24-bit BMP file: the picture, in whatever
// format a renderer chose, converted to 24-bit RGB behind the two BMP
// headers. Portable; the file is written by the Windows side.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "picture/DibHeader.h"

// The longest snapshot path accepted (the path buffer holds 260 characters).
const size_t kMaxSnapshotPath = 259;

// The whole BMP file of picture (size bytes in format): a 14-byte file
// header, a 40-byte info header and the pixels. False when the picture is
// not one the converter understands or is shorter than its format says.
bool BuildBmpSnapshot(const uint8_t* picture, size_t size, const VIDEOFORMAT& format,
                      std::vector<uint8_t>* file);
