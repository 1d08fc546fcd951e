/*
 * Builds a page address from a home address: the page joins the path with one slash, the home's
 * own query comes first, then uin and key.
 */
#include "WebLogin.h"

namespace hestel {

std::string WebLoginPage(const std::string& home, const char* page, int64_t id, long key) {
  if (home.empty()) return home;
  size_t mark = home.find('?');
  std::string url = home.substr(0, mark);
  std::string query = mark == std::string::npos ? "" : home.substr(mark + 1) + "&";
  if (page && *page) url += (!url.empty() && url.back() == '/' ? "" : "/") + std::string(page);
  return url + "?" + query + "uin=" + std::to_string(id) + "&key=" + std::to_string(key);
}

}  // namespace hestel
