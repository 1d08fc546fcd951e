// Whole-file reads and writes for Hestel's stores. Paths are GBK (ANSI) on
// Windows. A write goes to "<path>.tmp" first and then replaces the file, so a
// failed write never leaves a half file in its place.
#pragma once

#include <cstddef>
#include <string>

namespace hestel {

// False when the file is missing, unreadable or larger than maxBytes.
bool ReadWholeFile(const char* path, size_t maxBytes, std::string* bytes);
bool WriteWholeFile(const char* path, const std::string& bytes);
bool FileExists(const char* path);
// Overwrites the bytes before they are freed.
void WipeBytes(std::string& bytes);

}  // namespace hestel
