// Outside Windows there is no data-protection API: protected files cannot be
// written or read there (the host build tests only plain documents).
#include "SecretBox.h"

namespace hestel {

bool ProtectBytes(const std::string&, std::string*) { return false; }
bool UnprotectBytes(const std::string&, std::string*) { return false; }

}  // namespace hestel
