// Addresses of the web site's pages for a logged-in user.
#pragma once

#include <cstdint>
#include <string>

namespace hestel {

// The page of the site whose home page is `home` (an empty page: the home
// page itself), with the web login "uin=<id>&key=<key>" after the home
// page's own query. Empty when there is no home page.
std::string WebLoginPage(const std::string& home, const char* page, int64_t id, long key);

}  // namespace hestel
