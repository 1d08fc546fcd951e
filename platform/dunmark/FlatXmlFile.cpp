/*
 * Reads and writes one root element with one text child per key; attributes, nesting and
 * declarations are not understood. The parse and format functions handle text, the file functions
 * wrap them, and MakeFolders creates a path level by level.
 */
#include "FlatXmlFile.h"

#include <sys/stat.h>

#include <cstdio>
#include <vector>

#if defined(_WIN32)
#include <direct.h>
#define DUNMARK_MKDIR(p) _mkdir(p)
#else
#define DUNMARK_MKDIR(p) mkdir(p, 0755)
#endif

namespace dunmark {
namespace {

// Only <, > and & are escaped, enough for element text; Unescape reverses exactly these three.
std::string Escape(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else if (c == '&') out += "&amp;";
    else out += c;
  }
  return out;
}

std::string Unescape(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size();) {
    if (s.compare(i, 4, "&lt;") == 0) { out += '<'; i += 4; }
    else if (s.compare(i, 4, "&gt;") == 0) { out += '>'; i += 4; }
    else if (s.compare(i, 5, "&amp;") == 0) { out += '&'; i += 5; }
    else out += s[i++];
  }
  return out;
}

bool IsNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '.';
}

// Reads "<name>" at pos; returns the name or "" when there is none.
std::string ReadOpenTag(const std::string& text, size_t& pos) {
  while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\r' || text[pos] == '\n' ||
                               text[pos] == '\t'))
    ++pos;
  if (pos >= text.size() || text[pos] != '<') return "";
  size_t end = pos + 1;
  while (end < text.size() && IsNameChar(text[end])) ++end;
  // Fails on an empty name, a missing '>' or any character outside IsNameChar, so a closing tag
  // such as "</root>" ends the key loop.
  if (end >= text.size() || text[end] != '>' || end == pos + 1) return "";
  std::string name = text.substr(pos + 1, end - pos - 1);
  pos = end + 1;
  return name;
}

}  // namespace

// For "<d><a>1</a><b>x&amp;y</b></d>" the map is a=1, b=x&y. The root's close is not checked, a
// repeated key keeps its last value, and parsing stops quietly at the first malformed entry.
ValueMap ParseFlatXml(const std::string& text) {
  ValueMap values;
  size_t pos = 0;
  std::string root = ReadOpenTag(text, pos);
  if (root.empty()) return values;
  for (;;) {
    std::string key = ReadOpenTag(text, pos);
    if (key.empty()) break;
    std::string close = "</" + key + ">";
    size_t end = text.find(close, pos);
    if (end == std::string::npos) break;
    values[key] = Unescape(text.substr(pos, end - pos));
    pos = end + close.size();
  }
  return values;
}

std::string FormatFlatXml(const char* root, const ValueMap& values) {
  std::string out = std::string("<") + root + ">\r\n";
  for (const auto& kv : values) {
    if (kv.first.empty()) continue;
    out += "<" + kv.first + ">" + Escape(kv.second) + "</" + kv.first + ">\r\n";
  }
  out += std::string("</") + root + ">\r\n";
  return out;
}

bool ReadFlatXmlFile(const std::string& path, ValueMap& values) {
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return false;
  std::string text;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0 && text.size() < (4u << 20)) text.append(buf, n);
  fclose(f);
  values = ParseFlatXml(text);
  return true;
}

bool WriteFlatXmlFile(const std::string& path, const char* root, const ValueMap& values) {
  // Written beside and renamed over, so a failed write never loses the old file.
  std::string temp = path + ".tmp";
  FILE* f = fopen(temp.c_str(), "wb");
  if (!f) return false;
  std::string text = FormatFlatXml(root, values);
  bool ok = fwrite(text.data(), 1, text.size(), f) == text.size();
  // fclose flushes buffered data and can fail on its own, so its result counts too.
  ok = (fclose(f) == 0) && ok;
  if (!ok) { remove(temp.c_str()); return false; }
  // rename fails on Windows when the target exists, hence the remove first.
  remove(path.c_str());
  return rename(temp.c_str(), path.c_str()) == 0;
}

bool MakeFolders(const std::string& path) {
  if (path.empty()) return false;
  std::vector<std::string> parts;
  // For "a\b\c" the prefixes are "a", "a\b" and then the whole path; a leading separator is not
  // cut off as an empty prefix.
  for (size_t i = 0; i < path.size();) {
    unsigned char c = static_cast<unsigned char>(path[i]);
    if (c >= 0x81 && c <= 0xFE) { i += 2; continue; }  // a GBK trail byte may be '\\'
    if ((c == '\\' || c == '/') && i > 0) parts.push_back(path.substr(0, i));
    ++i;
  }
  parts.push_back(path);
  // Each level is created in order and errors are ignored, since existing levels fail harmlessly;
  // the final stat alone decides success.
  for (const std::string& p : parts) DUNMARK_MKDIR(p.c_str());
  struct stat st;
  return stat(path.c_str(), &st) == 0 && (st.st_mode & S_IFDIR);
}

}  // namespace dunmark
