// Records of user and group searches and of friend requests.
#pragma once

#include "ImRecordBase.h"

// The user record of a find-user answer (plain, no base).
struct _STRU_FIND_USER_INFO {
  int64_t i64UserId = 0;
  CImString strNickName;
  uint16_t wFace = 0;
  uint8_t bySex = 0;
  uint8_t byStatus = 0;
  CImString strProvince;
  uint8_t byAddPolicy = 0;  // 1 asks a text, 2 accepts nobody
};
// These pins are static_asserts only in 32-bit Windows builds and compile to nothing elsewhere, so
// only that build catches a layout change. The record has no base, so the id sits at 0. Each
// CImString is 28 bytes, which gives wFace 8+28=36 and byAddPolicy 40+28=68.
VESK_PIN_OFFSET(_STRU_FIND_USER_INFO, strNickName, 8);
VESK_PIN_OFFSET(_STRU_FIND_USER_INFO, wFace, 36);
VESK_PIN_OFFSET(_STRU_FIND_USER_INFO, bySex, 38);
VESK_PIN_OFFSET(_STRU_FIND_USER_INFO, byStatus, 39);
VESK_PIN_OFFSET(_STRU_FIND_USER_INFO, strProvince, 40);
VESK_PIN_OFFSET(_STRU_FIND_USER_INFO, byAddPolicy, 68);
// Sixty-nine bytes of fields (byAddPolicy at 68, plus one byte) round up to 72, a multiple of the
// 8-byte alignment of the int64 id.
VESK_PIN_SIZE(_STRU_FIND_USER_INFO, 72);

// The group record of a find-group answer (plain, no base; 120 bytes).
struct _STRU_FIND_COMMUNITY_INFO {
  int32_t nCommunityId = 0;
  CImString strName;
  uint16_t wUnused = 0;
  uint16_t wMembers = 0;
  uint16_t wValue = 0;
  int64_t i64CreatorId = 0;
  CImString strCreatorNick;
  int64_t i64AdminId = 0;
  CImString strAdminNick;
  uint8_t byJoinPolicy = 0;  // 0 anyone, 1 verification, 2 nobody
  uint16_t wTrailing = 0;
};
VESK_PIN_OFFSET(_STRU_FIND_COMMUNITY_INFO, strName, 4);
VESK_PIN_OFFSET(_STRU_FIND_COMMUNITY_INFO, wUnused, 32);
VESK_PIN_OFFSET(_STRU_FIND_COMMUNITY_INFO, wMembers, 34);
VESK_PIN_OFFSET(_STRU_FIND_COMMUNITY_INFO, wValue, 36);
// wValue ends at 38, but the int64 needs 8-byte alignment, so it starts at 40. The same rounding
// moves i64AdminId from 76, where strCreatorNick ends, to 80.
VESK_PIN_OFFSET(_STRU_FIND_COMMUNITY_INFO, i64CreatorId, 40);
VESK_PIN_OFFSET(_STRU_FIND_COMMUNITY_INFO, strCreatorNick, 48);
VESK_PIN_OFFSET(_STRU_FIND_COMMUNITY_INFO, i64AdminId, 80);
VESK_PIN_OFFSET(_STRU_FIND_COMMUNITY_INFO, strAdminNick, 88);
VESK_PIN_OFFSET(_STRU_FIND_COMMUNITY_INFO, byJoinPolicy, 116);
// One byte of padding after byJoinPolicy gives wTrailing its 2-byte alignment at 118, so the
// record ends at exactly 120.
VESK_PIN_OFFSET(_STRU_FIND_COMMUNITY_INFO, wTrailing, 118);
VESK_PIN_SIZE(_STRU_FIND_COMMUNITY_INFO, 120);

struct _STRU_FIND_USER_RQ : _STRU_BASE {
  // Constructing the record stores 1208 in nCommand. Its own fields follow the 12-byte base, so
  // byKind opens at 12 and three padding bytes push nCount to 16.
  IM_RECORD(_STRU_FIND_USER_RQ, 1208)
  uint8_t byKind = 0;  // 0 on line, 1 exact, 2 advanced
  int32_t nCount = 0;
  int64_t i64LastId = 0;
  int64_t i64UserId = 0;
  CImString strNickName;
  uint8_t byCamera = 0;
  // byChat starts at 255 and nSex at -1 instead of 0, so a request that sets neither sends those
  // values.
  uint8_t byChat = 255;
  CImString strProvince;
  CImString strCity;
  CImString strDistrict;
  int32_t nSex = -1;
  CImString strBirthFrom;
  CImString strBirthTo;
};
VESK_PIN_OFFSET(_STRU_FIND_USER_RQ, byKind, 12);
VESK_PIN_OFFSET(_STRU_FIND_USER_RQ, nCount, 16);
// i64LastId needs 8-byte alignment, so it starts at 24 rather than 20, where nCount ends.
VESK_PIN_OFFSET(_STRU_FIND_USER_RQ, i64LastId, 24);
VESK_PIN_OFFSET(_STRU_FIND_USER_RQ, i64UserId, 32);
VESK_PIN_OFFSET(_STRU_FIND_USER_RQ, strNickName, 40);
VESK_PIN_OFFSET(_STRU_FIND_USER_RQ, byCamera, 68);
VESK_PIN_OFFSET(_STRU_FIND_USER_RQ, byChat, 69);
VESK_PIN_OFFSET(_STRU_FIND_USER_RQ, strProvince, 72);
VESK_PIN_OFFSET(_STRU_FIND_USER_RQ, strCity, 100);
VESK_PIN_OFFSET(_STRU_FIND_USER_RQ, strDistrict, 128);
VESK_PIN_OFFSET(_STRU_FIND_USER_RQ, nSex, 156);
VESK_PIN_OFFSET(_STRU_FIND_USER_RQ, strBirthFrom, 160);
VESK_PIN_OFFSET(_STRU_FIND_USER_RQ, strBirthTo, 188);
VESK_PIN_SIZE(_STRU_FIND_USER_RQ, 216);

struct _STRU_FIND_COMMUNITY_RQ : _STRU_BASE {
  IM_RECORD(_STRU_FIND_COMMUNITY_RQ, 500)
  enum { FLAG_CONDITION = 1, FLAG_EXACT = 2, FLAG_ONLINE = 4 };
  uint16_t wPosition = 0;
  uint8_t byFlags = 0;
  int32_t nCommunityId = 0;
  uint8_t byZero[8] = {};
  uint16_t wCategory = 0;
  CImString strKeyword;
  CImString strEmpty;
  int32_t nValue = 0;
};
VESK_PIN_OFFSET(_STRU_FIND_COMMUNITY_RQ, wPosition, 12);
VESK_PIN_OFFSET(_STRU_FIND_COMMUNITY_RQ, byFlags, 14);
VESK_PIN_OFFSET(_STRU_FIND_COMMUNITY_RQ, nCommunityId, 16);
VESK_PIN_OFFSET(_STRU_FIND_COMMUNITY_RQ, byZero, 20);
VESK_PIN_OFFSET(_STRU_FIND_COMMUNITY_RQ, wCategory, 28);
VESK_PIN_OFFSET(_STRU_FIND_COMMUNITY_RQ, strKeyword, 32);
VESK_PIN_OFFSET(_STRU_FIND_COMMUNITY_RQ, strEmpty, 60);
VESK_PIN_OFFSET(_STRU_FIND_COMMUNITY_RQ, nValue, 88);
// No field is 64-bit, so the record keeps the 4-byte alignment of the i686 base and its size stays
// 92, exactly where nValue ends.
VESK_PIN_SIZE(_STRU_FIND_COMMUNITY_RQ, 92);

// 1321: find-user answer.
struct _STRU_FIND_USER_RS : _STRU_BASE {
  IM_RECORD(_STRU_FIND_USER_RS, 1321)
  uint8_t byResult = 0;  // 2 nothing (more) found
  int32_t nValue = 0;
  int32_t nCount = 0;
  int64_t i64LastId = 0;
  // The list owns its items: each must be allocated with new and is deleted once when the record
  // is destroyed, so no caller may delete or share one. Indexing past the end yields null.
  CImPtrList<_STRU_FIND_USER_INFO> lstUsers;
};
// Only three fields are pinned here, and there is no size pin, so nValue and i64LastId have no
// layout check.
VESK_PIN_OFFSET(_STRU_FIND_USER_RS, byResult, 12);
VESK_PIN_OFFSET(_STRU_FIND_USER_RS, nCount, 20);
VESK_PIN_OFFSET(_STRU_FIND_USER_RS, lstUsers, 32);

// 501: find-group answer.
struct _STRU_FIND_COMMUNITY_RS : _STRU_BASE {
  IM_RECORD(_STRU_FIND_COMMUNITY_RS, 501)
  uint16_t wPosition = 0;
  uint8_t byResult = 0;
  uint8_t byTotal = 0;
  uint8_t byFlags = 0;
  CImPtrList<_STRU_FIND_COMMUNITY_INFO> lstCommunities;
};
VESK_PIN_OFFSET(_STRU_FIND_COMMUNITY_RS, wPosition, 12);
VESK_PIN_OFFSET(_STRU_FIND_COMMUNITY_RS, byResult, 14);
VESK_PIN_OFFSET(_STRU_FIND_COMMUNITY_RS, byTotal, 15);
VESK_PIN_OFFSET(_STRU_FIND_COMMUNITY_RS, byFlags, 16);
// Three single bytes at 14, 15 and 16 leave padding up to 20, where the list begins.
VESK_PIN_OFFSET(_STRU_FIND_COMMUNITY_RS, lstCommunities, 20);

// 524: the groups of a user.
struct _STRU_FIND_USER_COMMUNITY_RS : _STRU_BASE {
  IM_RECORD(_STRU_FIND_USER_COMMUNITY_RS, 524)
  uint8_t byResult = 0;
  int64_t i64UserId = 0;
  // No pins follow this record, so no build checks its layout.
  CImPtrList<_STRU_FIND_COMMUNITY_INFO> lstCommunities;
};

struct _STRU_ADD_FRIEND_RQ : _STRU_BASE {
  IM_RECORD(_STRU_ADD_FRIEND_RQ, 1211)
  int64_t i64UserId = 0;  // the user asked
  CImString strText;      // verification text
  int64_t i64OwnId = 0;
  CImString strNickName;
  uint16_t wFace = 0;
};
VESK_PIN_OFFSET(_STRU_ADD_FRIEND_RQ, i64UserId, 16);
VESK_PIN_OFFSET(_STRU_ADD_FRIEND_RQ, strText, 24);
VESK_PIN_OFFSET(_STRU_ADD_FRIEND_RQ, i64OwnId, 56);
VESK_PIN_OFFSET(_STRU_ADD_FRIEND_RQ, strNickName, 64);
VESK_PIN_OFFSET(_STRU_ADD_FRIEND_RQ, wFace, 92);
VESK_PIN_SIZE(_STRU_ADD_FRIEND_RQ, 96);

struct _STRU_ADD_FRIEND_ANSWER_RQ : _STRU_BASE {
  IM_RECORD(_STRU_ADD_FRIEND_ANSWER_RQ, 1212)
  uint8_t byAnswer = 0;  // 0 accept and add back, 1 accept, 2 refuse
  int64_t i64UserId = 0;  // the asking user
  int64_t i64OwnId = 0;
  CImString strNickName;
  uint16_t wFace = 0;
  CImString strText;  // refusal text
};
VESK_PIN_OFFSET(_STRU_ADD_FRIEND_ANSWER_RQ, byAnswer, 12);
VESK_PIN_OFFSET(_STRU_ADD_FRIEND_ANSWER_RQ, i64UserId, 16);
VESK_PIN_OFFSET(_STRU_ADD_FRIEND_ANSWER_RQ, i64OwnId, 24);
VESK_PIN_OFFSET(_STRU_ADD_FRIEND_ANSWER_RQ, strNickName, 32);
VESK_PIN_OFFSET(_STRU_ADD_FRIEND_ANSWER_RQ, wFace, 60);
VESK_PIN_OFFSET(_STRU_ADD_FRIEND_ANSWER_RQ, strText, 64);
VESK_PIN_SIZE(_STRU_ADD_FRIEND_ANSWER_RQ, 96);  // 92 bytes of fields, 8-aligned

// 1318: somebody added the user as a friend (the notice a server sends).
struct _STRU_ADDED_FRIEND_RS : _STRU_BASE {
  IM_RECORD(_STRU_ADDED_FRIEND_RS, 1318)
  int64_t i64UserId = 0;
  CImString strNickName;
  // Like the other records, its constructor stores 1318 in nCommand. It is also left without
  // layout pins.
  uint16_t wFace = 0;
};
