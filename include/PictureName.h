// The name a custom picture of a chat message travels under:
// "<16 hex digits>.<ext>", the 64-bit FNV-1a digest of the file's bytes and
// its lower-case extension. The input view names the pictures of a message
// with it, and the protocol core that carries a picture checks the bytes
// against it, so both must compute it alike. Portable, header only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "GbkText.h"

namespace picturename {

const uint64_t kDigestStart = 14695981039346656037ull;
const size_t kDigestHexDigits = 16;

inline uint64_t AddToDigest(uint64_t value, const void* data, size_t size) {
  const unsigned char* p = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < size; ++i) {
    value ^= p[i];
    value *= 1099511628211ull;
  }
  return value;
}

inline std::string DigestHex(uint64_t value) {
  char buf[17];
  snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(value));
  return buf;
}

inline char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The extension of a path's file name (after its last dot), GBK-aware.
inline std::string ExtensionOf(const std::string& path) {
  long start = gbk::LastSeparator(path) + 1;
  long dot = gbk::FindLast(path.c_str() + start, '.');
  if (dot < 0) return std::string();
  return path.substr(static_cast<size_t>(start + dot + 1));
}

// "<hex>.<ext>" for a picture at path (extension lower-cased, at most 5
// letters or digits; "img" when it has none).
inline std::string TravelName(const std::string& digestHex, const std::string& path) {
  std::string ext;
  for (char c : ExtensionOf(path)) {
    char l = LowerAscii(c);
    bool ok = (l >= 'a' && l <= 'z') || (l >= '0' && l <= '9');
    if (!ok || ext.size() >= 5) {
      ext.clear();
      break;
    }
    ext += l;
  }
  if (ext.empty()) ext = "img";
  return digestHex + "." + ext;
}

// True for the picture extensions the views show (gif, jpg, jpeg, png, bmp, ico).
inline bool IsPictureName(const std::string& name) {
  std::string ext;
  for (char c : ExtensionOf(name)) ext += LowerAscii(c);
  return ext == "gif" || ext == "jpg" || ext == "jpeg" || ext == "png" || ext == "bmp" || ext == "ico";
}

// A name a peer may send a picture under: a bare file name of 16 lower-case
// hex digits and a picture extension.
inline bool IsTravelName(const std::string& name) {
  if (!gbk::IsBareFileName(name) || name.size() < kDigestHexDigits + 2 || name[kDigestHexDigits] != '.') return false;
  for (size_t i = 0; i < kDigestHexDigits; ++i) {
    char c = name[i];
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return TravelName(name.substr(0, kDigestHexDigits), name) == name && IsPictureName(name);
}

}  // namespace picturename
