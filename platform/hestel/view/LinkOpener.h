// Opens a link's target (an existing file or folder, or a web address) with
// the shell; tests put a hook in its place (CHtmlCtrl::SetOpenHook).
#pragma once

#include <string>

namespace hestel {

void OpenLinkTarget(const std::string& target);

}  // namespace hestel
