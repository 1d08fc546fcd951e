#include "DownloadName.h"

namespace fetcha {

bool FileNameFromUrl(const std::string& url, std::string* name) {
  size_t scheme = url.find("://");
  if (scheme == std::string::npos) return false;
  std::string kind = url.substr(0, scheme);
  // Lowercases ASCII letters only, so "HTTP" matches.
  for (char& c : kind) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  if (kind != "http" && kind != "https") return false;
  std::string rest = url.substr(scheme + 3);
  // The query and fragment are cut before the path is searched, so a '/' inside them cannot make a
  // name.
  size_t end = rest.find_first_of("?#");
  if (end != std::string::npos) rest.resize(end);
  size_t slash = rest.find('/');
  if (slash == std::string::npos) return false;  // no path at all
  std::string path = rest.substr(slash);
  // With no '/' after the host there is no path, so this always finds the slash at the path's
  // start at least.
  std::string last = path.substr(path.find_last_of('/') + 1);
  if (last.empty() || last == "." || last == ".." || last.size() > 200) return false;
  for (char c : last) {
    unsigned char u = static_cast<unsigned char>(c);
    if (c == '\\' || c == ':' || u < 0x20 || c == 0x7F) return false;
  }
  // A path that climbs ("/a/../b") is refused as a whole, not resolved.
  if (path.find("/../") != std::string::npos) return false;
  *name = last;
  return true;
}

}  // namespace fetcha
