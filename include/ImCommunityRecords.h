// Records of groups (communities).
#pragma once

#include "ImRecordBase.h"

// ---- requests -------------------------------------------------------------

struct _STRU_COMMUNITY_LIST_RQ : _STRU_BASE {
  IM_RECORD(_STRU_COMMUNITY_LIST_RQ, 1250)
  int64_t i64UserId = 0;
};

struct _STRU_COMMUNITY_DATA_RQ : _STRU_BASE {
  IM_RECORD(_STRU_COMMUNITY_DATA_RQ, 1252)
  int32_t nCommunityId = 0;
  int64_t i64UserId = 0;
};

struct _STRU_COMMUNITY_MEMBERS_RQ : _STRU_BASE {
  IM_RECORD(_STRU_COMMUNITY_MEMBERS_RQ, 1254)
  int32_t nCommunityId = 0;
};

struct _STRU_COMMUNITY_STATE_RQ : _STRU_BASE {
  IM_RECORD(_STRU_COMMUNITY_STATE_RQ, 1256)
  int32_t nCommunityId = 0;
};

struct _STRU_COMMUNITY_VALUE_RQ : _STRU_BASE {
  IM_RECORD(_STRU_COMMUNITY_VALUE_RQ, 1260)
  int32_t nCommunityId = 0;
  int32_t nValue1 = 0;
  int32_t nValue2 = 0;
  uint8_t byValue = 0;
};

// 504: join a group directly.
struct _STRU_COMMUNITY_JOIN_RQ : _STRU_BASE {
  IM_RECORD(_STRU_COMMUNITY_JOIN_RQ, 504)
  uint16_t wValue1 = 0;
  int32_t nNumber = 0;       // 0 from a search, the invitation's number otherwise
  int32_t nCommunityId = 0;
  CImString strCommunityName;
  uint8_t byValue = 0;
  uint16_t wValue2 = 0;
  CImString strText1;
  CImString strNickName;     // own nickname
  CImString strCommunityName2;
  CImString strText4;
  CImString strText5;
  CImString strText6;
  CImString strText7;
  CImString strText8;
  CImString strText9;
};
VESK_PIN_OFFSET(_STRU_COMMUNITY_JOIN_RQ, wValue1, 12);
VESK_PIN_OFFSET(_STRU_COMMUNITY_JOIN_RQ, nNumber, 16);
VESK_PIN_OFFSET(_STRU_COMMUNITY_JOIN_RQ, nCommunityId, 20);
VESK_PIN_OFFSET(_STRU_COMMUNITY_JOIN_RQ, strCommunityName, 24);
VESK_PIN_OFFSET(_STRU_COMMUNITY_JOIN_RQ, strNickName, 84);
VESK_PIN_OFFSET(_STRU_COMMUNITY_JOIN_RQ, strCommunityName2, 112);

// 505: the result of joining a group (1 joined).
struct _STRU_COMMUNITY_JOIN_RS : _STRU_BASE {
  IM_RECORD(_STRU_COMMUNITY_JOIN_RS, 505)
  uint8_t byResult = 0;
  int32_t nCommunityId = 0;
  CImString strCommunityName;
};

// 506: ask to join a group with a text; also an incoming join request.
struct _STRU_COMMUNITY_JOIN_ASK_RQ : _STRU_BASE {
  IM_RECORD(_STRU_COMMUNITY_JOIN_ASK_RQ, 506)
  int32_t nNumber = 0;  // 0 when the client sends it
  int32_t nCommunityId = 0;
  CImString strCommunityName;
  CImString strText;
  int32_t nValue = 0;
  int64_t i64AdminId = 0;
  int64_t i64UserId = 0;  // the asking user
  CImString strNickName;
  uint16_t wFace = 0;
  CImString strRequest;
};
VESK_PIN_OFFSET(_STRU_COMMUNITY_JOIN_ASK_RQ, nNumber, 12);
VESK_PIN_OFFSET(_STRU_COMMUNITY_JOIN_ASK_RQ, nCommunityId, 16);
VESK_PIN_OFFSET(_STRU_COMMUNITY_JOIN_ASK_RQ, strCommunityName, 20);
VESK_PIN_OFFSET(_STRU_COMMUNITY_JOIN_ASK_RQ, strText, 48);
VESK_PIN_OFFSET(_STRU_COMMUNITY_JOIN_ASK_RQ, i64AdminId, 80);
VESK_PIN_OFFSET(_STRU_COMMUNITY_JOIN_ASK_RQ, i64UserId, 88);
VESK_PIN_OFFSET(_STRU_COMMUNITY_JOIN_ASK_RQ, strNickName, 96);
VESK_PIN_OFFSET(_STRU_COMMUNITY_JOIN_ASK_RQ, wFace, 124);
VESK_PIN_OFFSET(_STRU_COMMUNITY_JOIN_ASK_RQ, strRequest, 128);
VESK_PIN_SIZE(_STRU_COMMUNITY_JOIN_ASK_RQ, 160);  // 156 bytes of fields, 8-aligned

// 507: the owner's answer to a join request.
struct _STRU_COMMUNITY_JOIN_ANSWER_RQ : _STRU_BASE {
  IM_RECORD(_STRU_COMMUNITY_JOIN_ANSWER_RQ, 507)
  int32_t nReserved = 0;
  int32_t nNumber = 0;  // the request's number
  int32_t nCommunityId = 0;
  CImString strCommunityName;
  CImString strText;
  int64_t i64UserId = 0;   // the asking user
  int64_t i64AdminId = 0;
  CImString strText2;
  uint16_t wValue = 0;
  uint8_t byRefused = 0;
  CImString strAnswer;
};
VESK_PIN_OFFSET(_STRU_COMMUNITY_JOIN_ANSWER_RQ, nNumber, 16);
VESK_PIN_OFFSET(_STRU_COMMUNITY_JOIN_ANSWER_RQ, nCommunityId, 20);
VESK_PIN_OFFSET(_STRU_COMMUNITY_JOIN_ANSWER_RQ, strCommunityName, 24);
VESK_PIN_OFFSET(_STRU_COMMUNITY_JOIN_ANSWER_RQ, strText, 52);
VESK_PIN_OFFSET(_STRU_COMMUNITY_JOIN_ANSWER_RQ, i64UserId, 80);
VESK_PIN_OFFSET(_STRU_COMMUNITY_JOIN_ANSWER_RQ, i64AdminId, 88);
VESK_PIN_OFFSET(_STRU_COMMUNITY_JOIN_ANSWER_RQ, strText2, 96);
VESK_PIN_OFFSET(_STRU_COMMUNITY_JOIN_ANSWER_RQ, wValue, 124);
VESK_PIN_OFFSET(_STRU_COMMUNITY_JOIN_ANSWER_RQ, byRefused, 126);
VESK_PIN_OFFSET(_STRU_COMMUNITY_JOIN_ANSWER_RQ, strAnswer, 128);
VESK_PIN_SIZE(_STRU_COMMUNITY_JOIN_ANSWER_RQ, 160);  // 156 bytes of fields, 8-aligned

// 508: an invitation into a group (and the record that answers one).
struct _STRU_COMMUNITY_ANSWER_RQ : _STRU_BASE {
  IM_RECORD(_STRU_COMMUNITY_ANSWER_RQ, 508)
  int32_t nNumber = 0;
  int32_t nCommunityId = 0;
  CImString strCommunityName;
  int64_t i64Value = 0;
  CImString strText;        // the invitation text
  uint16_t wValue = 0;
  int64_t i64UserId = 0;    // the inviting friend
  CImString strNickName;    // the inviting friend's nickname
};
VESK_PIN_OFFSET(_STRU_COMMUNITY_ANSWER_RQ, nNumber, 12);
VESK_PIN_OFFSET(_STRU_COMMUNITY_ANSWER_RQ, nCommunityId, 16);
VESK_PIN_OFFSET(_STRU_COMMUNITY_ANSWER_RQ, strCommunityName, 20);
VESK_PIN_OFFSET(_STRU_COMMUNITY_ANSWER_RQ, i64Value, 48);
VESK_PIN_OFFSET(_STRU_COMMUNITY_ANSWER_RQ, strText, 56);
VESK_PIN_OFFSET(_STRU_COMMUNITY_ANSWER_RQ, wValue, 84);
VESK_PIN_OFFSET(_STRU_COMMUNITY_ANSWER_RQ, i64UserId, 88);
VESK_PIN_OFFSET(_STRU_COMMUNITY_ANSWER_RQ, strNickName, 96);

// 509: answer to an invitation.
struct _STRU_COMMUNITY_INVITE_ANSWER_RQ : _STRU_BASE {
  IM_RECORD(_STRU_COMMUNITY_INVITE_ANSWER_RQ, 509)
  uint8_t byRefused = 0;
  int32_t nNumber = 0;
  int32_t nCommunityId = 0;
  CImString strCommunityName;
  int64_t i64UserId = 0;  // own account
  CImString strNickName;
  uint16_t wFace = 0;
  int64_t i64InviterId = 0;
  CImString strText;
};
VESK_PIN_OFFSET(_STRU_COMMUNITY_INVITE_ANSWER_RQ, byRefused, 12);
VESK_PIN_OFFSET(_STRU_COMMUNITY_INVITE_ANSWER_RQ, nNumber, 16);
VESK_PIN_OFFSET(_STRU_COMMUNITY_INVITE_ANSWER_RQ, nCommunityId, 20);
VESK_PIN_OFFSET(_STRU_COMMUNITY_INVITE_ANSWER_RQ, strCommunityName, 24);
VESK_PIN_OFFSET(_STRU_COMMUNITY_INVITE_ANSWER_RQ, i64UserId, 56);
VESK_PIN_OFFSET(_STRU_COMMUNITY_INVITE_ANSWER_RQ, strNickName, 64);
VESK_PIN_OFFSET(_STRU_COMMUNITY_INVITE_ANSWER_RQ, wFace, 92);
VESK_PIN_OFFSET(_STRU_COMMUNITY_INVITE_ANSWER_RQ, i64InviterId, 96);
VESK_PIN_OFFSET(_STRU_COMMUNITY_INVITE_ANSWER_RQ, strText, 104);
VESK_PIN_SIZE(_STRU_COMMUNITY_INVITE_ANSWER_RQ, 136);  // 132 bytes of fields, 8-aligned

struct _STRU_COMMUNITY_REQUEST_RQ : _STRU_BASE {
  IM_RECORD(_STRU_COMMUNITY_REQUEST_RQ, 516)
  uint16_t wValue = 0;
  int32_t nValue1 = 0;
  int32_t nValue2 = 0;
  CImString strCommunityName;
  int32_t nValue3 = 0;
  int32_t nValue4 = 0;
};

struct _STRU_COMMUNITY_QUIT_RQ : _STRU_BASE {
  IM_RECORD(_STRU_COMMUNITY_QUIT_RQ, 518)
  uint16_t wValue = 0;
  int32_t nValue1 = 0;
  int32_t nValue2 = 0;
  CImString strText;
  uint8_t byValue = 0;
};

// 520: create a group.
struct _STRU_CREATE_COMMUNITY_RQ : _STRU_BASE {
  IM_RECORD(_STRU_CREATE_COMMUNITY_RQ, 520)
  uint8_t byZero[10] = {};
  CImString strEmpty;
  CImString strNickName;      // creator's nickname
  uint16_t wCategory = 0;     // 11000..11022
  uint8_t byJoinPolicy = 0;   // 0 anyone, 1 verification, 2 nobody
  uint8_t byHidden = 0;
  uint8_t byZero2[2] = {};
  CImString strUniqueName;    // unique among the user's groups
  CImString strName;          // as typed
  CImString strIntroduction;
  CImString strPassword;
};
VESK_PIN_OFFSET(_STRU_CREATE_COMMUNITY_RQ, byZero, 12);
VESK_PIN_OFFSET(_STRU_CREATE_COMMUNITY_RQ, strEmpty, 24);
VESK_PIN_OFFSET(_STRU_CREATE_COMMUNITY_RQ, strNickName, 52);
VESK_PIN_OFFSET(_STRU_CREATE_COMMUNITY_RQ, wCategory, 80);
VESK_PIN_OFFSET(_STRU_CREATE_COMMUNITY_RQ, byJoinPolicy, 82);
VESK_PIN_OFFSET(_STRU_CREATE_COMMUNITY_RQ, byHidden, 83);
VESK_PIN_OFFSET(_STRU_CREATE_COMMUNITY_RQ, strUniqueName, 88);
VESK_PIN_OFFSET(_STRU_CREATE_COMMUNITY_RQ, strName, 116);
VESK_PIN_OFFSET(_STRU_CREATE_COMMUNITY_RQ, strIntroduction, 144);
VESK_PIN_OFFSET(_STRU_CREATE_COMMUNITY_RQ, strPassword, 172);
VESK_PIN_SIZE(_STRU_CREATE_COMMUNITY_RQ, 200);

// 521: a group was created (delivered by the core; also built by the page).
struct _STRU_CREATE_COMMUNITY_RS : _STRU_BASE {
  IM_RECORD(_STRU_CREATE_COMMUNITY_RS, 521)
  uint16_t wValue = 0;
  uint8_t byResult = 0;  // 1 created
  int32_t nCommunityId = 0;
  CImString strCommunityName;
};

struct _STRU_COMMUNITY_CONFIG_ITEM {
  int32_t nCommunityId = 0;
  uint8_t byType = 0;
  CImString strName;
  uint16_t wRecvMode = 0;
  CImString strText;
  uint8_t byValue = 0;  // the byte of the community list notice
};

struct _STRU_COMMUNITY_CONFIG_RQ : _STRU_BASE {
  IM_RECORD(_STRU_COMMUNITY_CONFIG_RQ, 522)
  CImPtrList<_STRU_COMMUNITY_CONFIG_ITEM> lstCommunities;
};

struct _STRU_USER_COMMUNITY_RQ : _STRU_BASE {
  IM_RECORD(_STRU_USER_COMMUNITY_RQ, 523)
  int64_t i64UserId = 0;
};

struct _STRU_COMMUNITY_SET_RQ : _STRU_BASE {
  IM_RECORD(_STRU_COMMUNITY_SET_RQ, 531)
  uint16_t wValue1 = 0;
  uint16_t wValue2 = 0;
  int32_t nCommunityId = 0;
  uint16_t wClass = 0;
  uint16_t wRecvMode = 0;
  uint16_t wValue3 = 0;
};

// Group administration. Each is answered with a _STRU_COMMUNITY_RESULT_RS
// of the next number (513, 515, 526, 528, 530, 533), result 1 when done;
// the group's members then get its data (1253) again, or the new card (537).

// 512: the user's own card in a group (the name the group shows for him).
struct _STRU_COMMUNITY_CARD_RQ : _STRU_BASE {
  IM_RECORD(_STRU_COMMUNITY_CARD_RQ, 512)
  int32_t nCommunityId = 0;
  CImString strCard;
};

// 514: the owner hands the group to another member (who becomes its owner;
// the old owner stays as a manager).
struct _STRU_COMMUNITY_MANAGER_RQ : _STRU_BASE {
  IM_RECORD(_STRU_COMMUNITY_MANAGER_RQ, 514)
  int32_t nCommunityId = 0;
  int64_t i64MemberId = 0;
};

// 525: the group's name, introduction and bulletin (owner and managers).
struct _STRU_COMMUNITY_BASEINFO_RQ : _STRU_BASE {
  IM_RECORD(_STRU_COMMUNITY_BASEINFO_RQ, 525)
  int32_t nCommunityId = 0;
  CImString strName;
  CImString strIntroduction;
  CImString strBulletin;
};

// 527: the owner makes a member a manager (byManager 1) or takes it back (0).
struct _STRU_COMMUNITY_SUBADMIN_RQ : _STRU_BASE {
  IM_RECORD(_STRU_COMMUNITY_SUBADMIN_RQ, 527)
  int32_t nCommunityId = 0;
  int64_t i64MemberId = 0;
  uint8_t byManager = 0;
};

// 529: the user's own message settings for a group: the message setting
// (0 receive, 1 receive filtered, 2 block), the filter flags of setting 1
// (8 members followed, 32 managers) and the members followed.
struct _STRU_COMMUNITY_ATTENTION_RQ : _STRU_BASE {
  IM_RECORD(_STRU_COMMUNITY_ATTENTION_RQ, 529)
  int32_t nCommunityId = 0;
  uint8_t byMessageSetting = 0;
  uint8_t byFilter = 0;
  CImIdList lstFollowed;
};

// 532: who may join (0 anyone, 1 after verification, 2 nobody); owner and
// managers.
struct _STRU_COMMUNITY_VALIDINFO_RQ : _STRU_BASE {
  IM_RECORD(_STRU_COMMUNITY_VALIDINFO_RQ, 532)
  int32_t nCommunityId = 0;
  uint8_t byJoinPolicy = 0;
};

struct _STRU_COMMUNITY_CLASS_RQ : _STRU_BASE {
  IM_RECORD(_STRU_COMMUNITY_CLASS_RQ, 535)
  uint16_t wValue = 0;
  int32_t nCommunityId = 0;
  int32_t nClass = 0;
  uint8_t byValue = 0;
};

// 537: a member's card, sent to each on-line member and received from them.
struct _STRU_COMMUNITY_NOTIFY_RQ : _STRU_BASE {
  IM_RECORD(_STRU_COMMUNITY_NOTIFY_RQ, 537)
  uint8_t byValue = 0;
  int64_t i64UserId = 0;    // own id
  int64_t i64MemberId = 0;
  int32_t nCommunityId = 0;
  CImString strCard[5];
};

// ---- notices --------------------------------------------------------------

// 510: a member joined one of the user's groups.
struct _STRU_COMMUNITY_MEMBER_IN_RS : _STRU_BASE {
  IM_RECORD(_STRU_COMMUNITY_MEMBER_IN_RS, 510)
  int32_t nCommunityId = 0;
  int64_t i64MemberId = 0;
  CImString strNickName;
  uint16_t wFace = 0;
  CImString strCommunityName;
  CImString strCard;
};

// 511: a member left one of the user's groups or was removed from it (the
// user himself when the id is his own).
struct _STRU_COMMUNITY_MEMBER_OUT_RS : _STRU_BASE {
  IM_RECORD(_STRU_COMMUNITY_MEMBER_OUT_RS, 511)
  int32_t nCommunityId = 0;
  int64_t i64MemberId = 0;
};

// 513, 515, 517, 519, 526, 528, 530, 533: the result of the user's own group
// operation (card, owner, removal of a member, quitting, base information,
// managers, message settings, join policy); result 1 means done.
struct _STRU_COMMUNITY_RESULT_RS : _STRU_BASE {
  IM_RECORD(_STRU_COMMUNITY_RESULT_RS, 517)
  uint8_t byResult = 0;
  int32_t nCommunityId = 0;
  int64_t i64MemberId = 0;
};

struct _STRU_COMMUNITY_PASSWORD_RS : _STRU_BASE {
  IM_RECORD(_STRU_COMMUNITY_PASSWORD_RS, 536)
  uint8_t byResult = 0;  // 2 failure
  int32_t nCommunityId = 0;
  CImString strPassword;
};

struct _STRU_COMMUNITY_LIST_ITEM {
  int32_t nCommunityId = 0;
  CImString strName;
  uint8_t byValue = 0;
};

struct _STRU_COMMUNITY_LIST_RS : _STRU_BASE {
  IM_RECORD(_STRU_COMMUNITY_LIST_RS, 1251)
  CImPtrList<_STRU_COMMUNITY_LIST_ITEM> lstCommunities;
};

struct _STRU_COMMUNITY_DATA_RS : _STRU_BASE {
  IM_RECORD(_STRU_COMMUNITY_DATA_RS, 1253)
  uint8_t byResult = 0;  // 2 failure
  uint16_t wCounter1 = 0;
  uint16_t wCounter2 = 0;
  uint16_t wCounter3 = 0;
  CImString strText;
  CImString strName;
  uint16_t wValue1 = 0;
  int32_t nValue = 0;
  uint16_t wClass = 0;
  int32_t nCommunityId = 0;
  uint8_t byValue1 = 0;  // the join policy (0 anyone, 1 verification, 2 nobody)
  CImString strIntroduction;
  CImString strBulletin;
  uint8_t byMessageSetting = 0;
  uint16_t wRecvMode = 0;
  uint16_t wValue2 = 0;  // the filter flags of message setting 1
  uint16_t wValue3 = 0;
  int64_t i64Owner = 0;
  CImString strOwner;
  int64_t i64Number2 = 0;
  CImString strText2;
  CImIdList lstManagers;
  CImIdList lstIds2;  // the members the user follows
};

struct _STRU_COMMUNITY_MEMBER_ITEM {
  int64_t i64UserId = 0;
  CImString strNickName;
  uint16_t wFace = 0;
  uint8_t byRole = 0;
  CImString strText[6];
  int64_t i64Value = 0;
  uint8_t byValue = 0;
};

struct _STRU_COMMUNITY_MEMBERS_RS : _STRU_BASE {
  IM_RECORD(_STRU_COMMUNITY_MEMBERS_RS, 1255)
  uint8_t byResult = 0;
  int32_t nCommunityId = 0;
  uint16_t wTotal = 0;
  CImPtrList<_STRU_COMMUNITY_MEMBER_ITEM> lstMembers;
};

struct _STRU_COMMUNITY_VALUE_RS : _STRU_BASE {
  IM_RECORD(_STRU_COMMUNITY_VALUE_RS, 1261)
  int32_t nCommunityId = 0;
  uint8_t byResult = 0;  // 2 failure
};
