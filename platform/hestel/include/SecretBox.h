// Protects bytes for the current Windows user with the data-protection API.
// Used for files (the XML store's encryption) and for single values.
#pragma once

#include <string>

#include "HestelApi.h"

namespace hestel {

// Returns false when the system refuses.
HESTEL_API bool ProtectBytes(const std::string& plain, std::string* sealed);
// false when the bytes were not protected by this user on this machine, or
// were altered.
HESTEL_API bool UnprotectBytes(const std::string& sealed, std::string* plain);

}  // namespace hestel
