// The cached friend and group records that the main panel and the chat windows
// write per account and the friend list page reads back at the next login.
// Fixed little-endian layouts (zero-filled before use, texts zero-terminated
// GBK cut to fit); shared by Vesk and Tolvan.
#pragma once

#include <cstddef>
#include <cstdint>

struct _tagLocalUserData {
  char szGroupName[32];
  int64_t i64UserId;
  char szNickName[32];
  char szRemarkName[32];
  int32_t nFace;
  uint8_t byCustomFace;
  char szCustomFace[32];
  uint8_t byReserved[3];
  int32_t nLastTime;  // seconds since 1970, 0 = none, kRemovedFromRecent
  char szSignature[132];
};

// A cached friend's time once the user took him off the recent contacts: the
// record stays for the friend tree; his next contact writes a time again.
const int32_t kRemovedFromRecent = -1;

struct _tagLocalCommData {
  int64_t i64CommId;  // the 32-bit group id widened with its sign
  char szName[32];
  int32_t nLastTime;  // seconds since 1970, 0 = none
  int32_t nReserved;
};

// A friend's signature, cached per own account apart from the friend records
// (so a friend not cached yet keeps his signature too): at most 100 bytes.
struct _tagLocalEmoteData {
  int64_t i64UserId;
  char szEmote[104];
};

static_assert(sizeof(_tagLocalEmoteData) == 112, "cached signature record is 112 bytes");
static_assert(sizeof(_tagLocalUserData) == 280, "cached friend record is 280 bytes");
static_assert(offsetof(_tagLocalUserData, i64UserId) == 32, "user id at 32");
static_assert(offsetof(_tagLocalUserData, nFace) == 104, "face at 104");
static_assert(offsetof(_tagLocalUserData, byCustomFace) == 108, "custom-face flag at 108");
static_assert(offsetof(_tagLocalUserData, szCustomFace) == 109, "custom face at 109");
static_assert(offsetof(_tagLocalUserData, nLastTime) == 144, "time at 144");
static_assert(offsetof(_tagLocalUserData, szSignature) == 148, "signature at 148");
static_assert(sizeof(_tagLocalCommData) == 48, "cached group record is 48 bytes");
static_assert(offsetof(_tagLocalCommData, szName) == 8, "name at 8");
static_assert(offsetof(_tagLocalCommData, nLastTime) == 40, "time at 40");
