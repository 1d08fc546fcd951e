// One row of a group's member list, as the group window builds it and the
// member list control keeps it: a fixed 224-byte record, zero-filled before
// use, texts copied with truncation at a character boundary and always
// terminated. Portable.
#pragma once

#include <cstddef>
#include <cstdint>

struct _tagCommentUserItem {
  uint8_t byZero[8];
  int64_t i64UserId;     // member id
  uint8_t byRole;        // 1 owner, 2 manager, 0 other member
  uint8_t byZero2[3];
  int32_t nFace;         // standard face number
  uint8_t byCustomFace;  // custom-face flag
  char szCustomFace[32];
  char szName[32];       // display name
  char szSignature[128];
  uint8_t byStatus;      // presence shown: 0 off-line .. 4 busy
  uint8_t byZero3[6];
};

static_assert(sizeof(_tagCommentUserItem) == 224, "_tagCommentUserItem size");
static_assert(offsetof(_tagCommentUserItem, i64UserId) == 8, "_tagCommentUserItem::i64UserId offset");
static_assert(offsetof(_tagCommentUserItem, byRole) == 16, "_tagCommentUserItem::byRole offset");
static_assert(offsetof(_tagCommentUserItem, nFace) == 20, "_tagCommentUserItem::nFace offset");
static_assert(offsetof(_tagCommentUserItem, byCustomFace) == 24, "_tagCommentUserItem::byCustomFace offset");
static_assert(offsetof(_tagCommentUserItem, szCustomFace) == 25, "_tagCommentUserItem::szCustomFace offset");
static_assert(offsetof(_tagCommentUserItem, szName) == 57, "_tagCommentUserItem::szName offset");
static_assert(offsetof(_tagCommentUserItem, szSignature) == 89, "_tagCommentUserItem::szSignature offset");
static_assert(offsetof(_tagCommentUserItem, byStatus) == 217, "_tagCommentUserItem::byStatus offset");
