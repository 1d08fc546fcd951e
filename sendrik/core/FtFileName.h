// Rules for file names: the name a sender reports for its path, and the only
// names a receiver accepts from its peer (one plain component, nothing that
// could reach outside the save folder or name a device).
#pragma once

#include <cstddef>

namespace FtFileName {

// Longest path the receiver builds (Windows' MAX_PATH with its NUL).
const size_t kMaxPath = 260;
// Room kept behind folder + name for a clash number and the resume suffix.
const size_t kSuffixRoom = 12;

// The part of path after its last backslash (GBK-aware), the whole path
// when it holds none.
const char* BaseName(const char* path);

// One plain file-name component: not empty, no separators, drive or stream
// colon, no "." or "..", no control or wildcard characters, no trailing dot
// or blank, not a reserved device name (CON, PRN, AUX, NUL, COM1-9, LPT1-9,
// with or without an extension), and short enough for its field.
bool IsPlainName(const char* name);

// Whether folder + name (+ clash number and ".if") stays within kMaxPath.
bool FitsFolder(const char* folder, const char* name);

}  // namespace FtFileName
