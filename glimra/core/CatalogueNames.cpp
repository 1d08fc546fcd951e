/*
 * Implements the catalogue's rules for names and paths on plain byte strings: blank trimming, the
 * default-group test, account ids, folder confinement, unique file names and path joining.
 * SafeGroupFolder is the only caller of SplitInside, which keeps each two-byte GBK character
 * whole, so a trail byte equal to '\' is never taken as a separator. Nothing here touches the file
 * system; the taken probe comes from the caller.
 */
#include "CatalogueNames.h"

#include <GbkText.h>

#include <vector>

namespace glimra {

const char kDefaultGroup[] = "\xC4\xAC\xC8\xCF";  // 默认
const char kDefaultFacePath[] = "..\\..\\..\\Face";
const char kDefaultImagePath[] = ".\\Images";

// Only 0x20 is a blank, so tabs stay. Example: "  ab " gives first 2 and last 3, so substr(2, 2)
// is "ab".
void TrimSpace(std::string& text) {
  size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) {
    text.clear();
    return;
  }
  size_t last = text.find_last_not_of(' ');
  text = text.substr(first, last - first + 1);
}

std::string Trimmed(const std::string& text) {
  std::string out = text;
  TrimSpace(out);
  return out;
}

bool IsDefaultGroup(const std::string& name) { return Trimmed(name) == kDefaultGroup; }

namespace {

// Splits a relative path at '\' and '/', GBK-aware. false when a part is
// empty, a drive or stream (':'), or a step up ("..").
bool SplitInside(const std::string& path, std::vector<std::string>* parts) {
  std::string part;
  // An empty part fails, so leading, trailing or doubled separators are refused; ".." anywhere in
  // a part fails too, so "a..b" is refused along with "..".
  auto flush = [&]() {
    if (part.empty() || part.find(':') != std::string::npos) return false;
    if (part.find("..") != std::string::npos) return false;
    parts->push_back(part);
    part.clear();
    return true;
  };
  for (size_t i = 0; i < path.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(path[i]);
    // A lead byte carries the next byte unchecked; a lead byte at the very end falls through and
    // is kept alone.
    if (gbk::IsLeadByte(c) && i + 1 < path.size()) {
      part += path[i];
      part += path[++i];
      continue;
    }
    if (c == '\\' || c == '/') {
      if (!flush()) return false;
      continue;
    }
    if (c < 0x20) return false;
    part += path[i];
  }
  return flush();
}

}  // namespace

bool IsAccountId(const std::string& id) {
  if (id.empty() || id.size() > 20) return false;
  return id.find_first_not_of("0123456789") == std::string::npos;
}

// A leading ".\" or "./" is stripped before splitting, so ".\Images" is checked as "Images" and
// kept. "..\x" fails on its ".." part, "C:\x" on the ':', and "\x" on its empty first part.
std::string SafeGroupFolder(bool defaultGroup, const std::string& text) {
  std::string folder = Trimmed(text);
  if (folder.empty()) return folder;  // the catalogue folder itself
  if (defaultGroup && folder == kDefaultFacePath) return folder;
  std::vector<std::string> parts;
  // "." alone names the catalogue folder itself; ".\x" starts inside it.
  std::string inside = folder;
  if (inside == ".") return folder;
  if (inside.size() > 2 && inside[0] == '.' && (inside[1] == '\\' || inside[1] == '/'))
    inside = inside.substr(2);
  if (!inside.empty() && SplitInside(inside, &parts)) return folder;
  return defaultGroup ? kDefaultFacePath : kDefaultImagePath;
}

// Splits at the last '.', and a name whose only dot comes first is all stem. Example: "a.gif"
// tries "a(1).gif", and ".gif" tries ".gif(1)"; taken runs at most 10000 times.
std::string MakeUniqueFileName(const std::string& name,
                               const std::function<bool(const std::string&)>& taken) {
  if (!taken(name)) return name;
  size_t dot = name.rfind('.');  // '.' is never a GBK trail byte
  std::string stem = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
  std::string ext = dot == std::string::npos || dot == 0 ? std::string() : name.substr(dot);
  for (int n = 1; n <= 9999; ++n) {
    std::string candidate = stem + "(" + std::to_string(n) + ")" + ext;
    if (!taken(candidate)) return candidate;
  }
  return std::string();
}

// The later of the two separators wins, so both "a/b\c" and "a\b/c" give "c".
std::string FileNameOfPath(const std::string& path) {
  long back = gbk::FindLast(path.c_str(), '\\');
  long slash = gbk::FindLast(path.c_str(), '/');
  long cut = back > slash ? back : slash;
  return cut < 0 ? path : path.substr(static_cast<size_t>(cut) + 1);
}

}  // namespace glimra

namespace glimra {

std::string JoinPath(const std::string& a, const std::string& b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  return a + "\\" + b;
}

// Example: ("a", "", "c") gives "a\c", because the empty middle part is dropped.
std::string JoinPath(const std::string& a, const std::string& b, const std::string& c) {
  return JoinPath(JoinPath(a, b), c);
}

}  // namespace glimra
