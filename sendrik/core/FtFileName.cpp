/*
 * Derives the name a sender reports for its path and checks the names a receiver accepts from its
 * peer. BaseName cuts the path after its last backslash. IsPlainName walks the name one character
 * at a time, taking a GBK lead byte and its trail together, then rejects a trailing dot or blank
 * and device names. FitsFolder checks that the path the receiver builds stays within its length
 * limit.
 */
#include "FtFileName.h"

#include "FtPacket.h"
#include "GbkText.h"

#include <cctype>
#include <cstring>

namespace FtFileName {

const char* BaseName(const char* path) {
  if (!path) return nullptr;
  // Example: "C:\dir\a.txt" gives "a.txt"; a name with no backslash comes back whole.
  long slash = gbk::FindLast(path, '\\');
  return slash < 0 ? path : path + slash + 1;
}

namespace {

bool IsReservedDevice(const char* name) {
  // The device part is what comes before the first dot.
  size_t stem = strcspn(name, ".");
  char upper[8] = {0};
  // Only a 3- or 4-character stem can be a device, so upper never gets more than 4 bytes. Example:
  // "com1.txt" has stem "COM1" and is reserved; "COM0" is not, since '0' is below '1'.
  if (stem < 3 || stem > 4) return false;
  for (size_t i = 0; i < stem; ++i) upper[i] = static_cast<char>(toupper(static_cast<unsigned char>(name[i])));
  static const char* const kThree[] = {"CON", "PRN", "AUX", "NUL"};
  if (stem == 3) {
    for (const char* d : kThree)
      if (memcmp(upper, d, 3) == 0) return true;
    return false;
  }
  return (memcmp(upper, "COM", 3) == 0 || memcmp(upper, "LPT", 3) == 0) && upper[3] >= '1' &&
         upper[3] <= '9';
}

}  // namespace

bool IsPlainName(const char* name) {
  if (!name) return false;
  size_t length = strnlen(name, FT_NAME_BUFFER);
  if (length == 0 || length >= FT_NAME_BUFFER) return false;
  if (strcmp(name, ".") == 0 || strcmp(name, "..") == 0) return false;
  for (size_t i = 0; i < length;) {
    unsigned char c = static_cast<unsigned char>(name[i]);
    // The trail byte may have the value of a separator or wildcard, so it must not be checked
    // against the forbidden set.
    if (gbk::IsLeadByte(c)) {
      if (i + 1 >= length) return false;  // a lead byte without its trail
      i += 2;
      continue;
    }
    if (c < 0x20 || c == 0x7f || strchr("\\/:*?\"<>|", c)) return false;
    ++i;
  }
  char lastChar = name[length - 1];
  if (lastChar == '.' || lastChar == ' ') return false;
  return !IsReservedDevice(name);
}

bool FitsFolder(const char* folder, const char* name) {
  if (!folder || !name) return false;
  // Example: a 200-character folder and a 47-character name give 259 and fit; a 48-character name
  // gives 260 and does not.
  return strlen(folder) + strlen(name) + kSuffixRoom < kMaxPath;
}

}  // namespace FtFileName
