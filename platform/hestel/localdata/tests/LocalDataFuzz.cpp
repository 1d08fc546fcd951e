// Any bytes in the cache files: enumeration reads whole records only, every
// text comes back terminated, and writing after it keeps the file readable.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "CLocalData.h"

// Each run must end with every enumerated text terminated, the friend count equal to the whole
// records in the data, and a later write still readable.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string folder = "localdata_fuzz";
  // Runs once per process; later inputs only overwrite the two files inside the folder this write
  // created.
  static bool made = [] {
    CLocalData init(folder);
    _tagLocalCommData c = {};
    return init.WriteLocalCommData(1, c, false);  // makes the account's folder
  }();
  (void)made;
  // The first half of the input becomes the friend file and the rest the group file. For example,
  // 600 bytes give 300 and 300, which is one 280-byte friend record plus a 20-byte tail.
  size_t half = size / 2;
  std::ofstream(folder + "/Users/1/LocalUsers.dat", std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(half));
  std::ofstream(folder + "/Users/1/LocalComms.dat", std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data + half), static_cast<std::streamsize>(size - half));
  CLocalData cache(folder);
  _tagLocalUserData u;
  size_t users = 0;
  while (cache.EnumLocalUserData(1, u)) {
    if (strlen(u.szNickName) >= sizeof u.szNickName || strlen(u.szSignature) >= sizeof u.szSignature) __builtin_trap();
    ++users;
  }
  // Only whole records count: 300 / 280 = 1.
  if (users != half / sizeof(_tagLocalUserData)) __builtin_trap();
  _tagLocalCommData c;
  while (cache.EnumLocalCommData(1, c))
    if (strlen(c.szName) >= sizeof c.szName) __builtin_trap();
  memset(&u, 0, sizeof u);
  u.i64UserId = 42;
  // A time-only write of an id not stored adds the record whole, so a fresh object must find id 42
  // whatever the damaged contents were.
  cache.WriteLocalUserData(1, u, true);
  CLocalData again(folder);
  bool found = false;
  while (again.EnumLocalUserData(1, u)) found = found || u.i64UserId == 42;
  if (!found) __builtin_trap();
  return 0;
}
