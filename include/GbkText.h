// GBK (code page 936) text helpers that never split a double-byte character.
// Portable: used by the Windows modules and by the host build's cores alike.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>

namespace gbk {

// A GBK lead byte starts a two-byte character; the trail byte that follows may
// be any of 0x40..0xFE, including 0x5C ('\\'), so byte-wise searches are wrong.
inline bool IsLeadByte(unsigned char c) { return c >= 0x81 && c <= 0xFE; }

// Length of the longest prefix of text[0..len) that is at most maxBytes long
// and does not end inside a character.
inline size_t SafePrefixLength(const char* text, size_t len, size_t maxBytes) {
  size_t i = 0;
  while (i < len) {
    size_t step = (IsLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < len) ? 2 : 1;
    if (i + step > maxBytes) break;
    i += step;
  }
  return i;
}

// Copies src into a fixed field of capacity bytes (with its terminating NUL),
// cutting only at a character boundary. Returns the bytes copied.
inline size_t CopyBounded(char* dst, size_t capacity, const char* src) {
  if (!dst || capacity == 0) return 0;
  if (!src) { dst[0] = '\0'; return 0; }
  size_t len = strnlen(src, capacity + 1);
  size_t n = SafePrefixLength(src, len, capacity - 1);
  memcpy(dst, src, n);
  dst[n] = '\0';
  return n;
}

// Same rule for a std::string limited to maxBytes.
inline std::string Truncate(const std::string& s, size_t maxBytes) {
  return s.substr(0, SafePrefixLength(s.data(), s.size(), maxBytes));
}

// Index of the last single-byte character ch in text, or -1; the trail byte of
// a double-byte character is never taken for ch.
inline long FindLast(const char* text, char ch) {
  if (!text) return -1;
  long found = -1;
  for (long i = 0; text[i] != '\0';) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (IsLeadByte(c) && text[i + 1] != '\0') { i += 2; continue; }
    if (text[i] == ch) found = i;
    ++i;
  }
  return found;
}

// Index of a path's last separator ('\\' or '/', never a trail byte), or -1.
inline long LastSeparator(const std::string& path) {
  long back = FindLast(path.c_str(), '\\'), forward = FindLast(path.c_str(), '/');
  return back > forward ? back : forward;
}

// The folder part of a path: everything before its last separator; none when
// the path has no separator.
inline std::string FolderOf(const std::string& path, const std::string& none = ".") {
  long cut = LastSeparator(path);
  return cut < 0 ? none : path.substr(0, static_cast<size_t>(cut));
}

// The file name part of a path: everything after its last separator, the
// whole path when it has none.
inline std::string FileNameOf(const std::string& path) {
  return path.substr(static_cast<size_t>(LastSeparator(path) + 1));
}

// True for a plain file name that stays in the folder it is joined to: not
// empty, at most 255 bytes, not made of dots and blanks only ("." and ".."
// name folders), no separator, drive colon, wildcard, quote, angle bracket,
// pipe or control character, and no lead byte without its trail (a trail
// byte may be 0x5C).
inline bool IsBareFileName(const std::string& name) {
  if (name.empty() || name.size() > 255 || name.find_first_not_of(". ") == std::string::npos) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(name[i]);
    if (IsLeadByte(c)) {
      if (i + 1 >= name.size()) return false;
      ++i;
      continue;
    }
    if (c < 0x20 || c == 0x7F) return false;
    switch (c) {
      case '\\': case '/': case ':': case '*': case '?': case '"': case '<': case '>': case '|':
        return false;
      default:
        break;
    }
  }
  return true;
}

}  // namespace gbk
