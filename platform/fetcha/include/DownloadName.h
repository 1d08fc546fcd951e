// The file name a download is stored under: the last segment of the
// address's path. Names that could leave the target folder or name a device
// stream are refused. Portable.
#pragma once

#include <string>

namespace fetcha {

// Returns false for an address that is not http:// or https://, or whose
// last path segment is empty, "." or "..", holds '\\', ':' or a control
// character, or is longer than 200 bytes.
bool FileNameFromUrl(const std::string& url, std::string* name);

}  // namespace fetcha
