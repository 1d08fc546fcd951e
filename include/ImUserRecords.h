// Records of login, presence, friends, signatures and pictures.
#pragma once

#include "ImRecordBase.h"

// ---- requests -------------------------------------------------------------

// 1900: server and proxy settings. A plain record without the base, passed to
// the core as it is; its password goes only to the core.
struct _STRU_SERVER_INFO_RQ {
  enum { COMMAND = 1900 };
  CImString strServer;
  uint16_t wServerPort = 0;
  uint8_t byUseProxy = 0;   // 1 when a proxy is used
  uint8_t byProxyType = 0;  // 1 HTTP, 2 SOCKS5
  CImString strProxyServer;
  uint16_t wProxyPort = 0;
  CImString strProxyUser;
  CImString strProxyPassword;
};

struct _STRU_LOGIN_RQ : _STRU_BASE {
  IM_RECORD(_STRU_LOGIN_RQ, 1200)
  CImString strAccount;
  CImString strPassword;
  uint8_t byStatus = 0;  // 1 invisible login
};

struct _STRU_USER_STATUS_RQ : _STRU_BASE {
  IM_RECORD(_STRU_USER_STATUS_RQ, 1202)
  int64_t i64UserId = 0;
  int32_t nSecond = 0;
  int32_t nStatus = 0;
  int32_t nValue = 255;
};

struct _STRU_FRIEND_GROUP_OP_RQ : _STRU_BASE {
  IM_RECORD(_STRU_FRIEND_GROUP_OP_RQ, 1206)
  uint8_t byOperation = 0;  // 1 add, 2 delete, 7 rename
  CImString strName;        // the new name for a rename
  CImString strOldName;     // the old name for a rename
  uint8_t byKind = 0;       // 3 for add, 2 otherwise
  int32_t nValue1 = 0;
  int32_t nValue2 = 0;
};

struct _STRU_FRIEND_GROUP_RQ : _STRU_BASE {
  IM_RECORD(_STRU_FRIEND_GROUP_RQ, 1209)
  int64_t i64UserId = 0;
  uint8_t byOperation = 0;  // 4/21 add, 5 delete, 9 move, 10/11 black list, 15 remark
  CImString strText;        // the remark name for 15
  CImString strGroup;       // target group
  uint8_t byGroupKind = 0;
  CImString strCurGroup;    // current group for moves
  uint8_t byCurGroupKind = 0;
};

struct _STRU_USER_INFO_RQ : _STRU_BASE {
  IM_RECORD(_STRU_USER_INFO_RQ, 1210)
  int64_t i64UserId = 0;
  uint8_t byFlag = 0;
};

// 1203: the own data changed in the settings dialogs (kind 1 personal
// information, 2 the face).
struct _STRU_USER_CONFIG_RQ : _STRU_BASE {
  IM_RECORD(_STRU_USER_CONFIG_RQ, 1203)
  int32_t nKind = 0;
  int64_t i64UserId = 0;
  CImString strNickName;
  uint16_t wFace = 0;
  uint8_t byCustomFace = 0;
  CImString strCustomFace;
  uint8_t bySex = 0;
  int32_t nBirthday = 0;  // whole days since 30 December 1899
  int32_t nInterests = 0;
  CImString strProvince;  // decimal texts
  CImString strCity;
  CImString strArea;
};

struct _STRU_SIGNATURE_RQ : _STRU_BASE {
  IM_RECORD(_STRU_SIGNATURE_RQ, 600)
  CImString strSignature;
};

struct _STRU_SIGNATURE_LIST_RQ : _STRU_BASE {
  IM_RECORD(_STRU_SIGNATURE_LIST_RQ, 602)
  int64_t i64UserId = 0;
};

struct _STRU_SIGNATURE_NOTIFY_RQ : _STRU_BASE {
  IM_RECORD(_STRU_SIGNATURE_NOTIFY_RQ, 604)
  CImString strSignature;
  CImIdList lstUsers;
};

struct _STRU_USER_LIST_RQ : _STRU_BASE {
  IM_RECORD(_STRU_USER_LIST_RQ, 610)
  int64_t i64UserId = 0;
  CImIdList lstUsers;
};

struct _STRU_USER_LIST_FLAG_RQ : _STRU_BASE {
  IM_RECORD(_STRU_USER_LIST_FLAG_RQ, 615)
  int64_t i64UserId = 0;
  CImIdList lstUsers;
  uint8_t byFlag = 0;  // 1 other users, 0 the own custom face
};

struct _STRU_FRIEND_DETAILS_RQ : _STRU_BASE {
  IM_RECORD(_STRU_FRIEND_DETAILS_RQ, 650)
  CImIdList lstUsers;
};

struct _STRU_REGISTER_USER_RQ : _STRU_BASE {
  IM_RECORD(_STRU_REGISTER_USER_RQ, 653)
  CImString strText[5];
};

struct _STRU_USER_QUERY_RQ : _STRU_BASE {
  IM_RECORD(_STRU_USER_QUERY_RQ, 655)
  int64_t i64UserId = 0;
};

struct _STRU_SYSTEM_MSG_RQ : _STRU_BASE {
  IM_RECORD(_STRU_SYSTEM_MSG_RQ, 658)
  int64_t i64UserId = 0;
  int32_t nNumber = 0;
  int32_t nValue = 0;
};

// ---- notices --------------------------------------------------------------

struct _STRU_LOGIN_RS : _STRU_BASE {
  IM_RECORD(_STRU_LOGIN_RS, 1300)
  // The server named in the server settings (or its proxy) cannot be reached.
  enum { RESULT_UNREACHABLE = -3 };
  // 0 success, -1, 1, 2 (wrong account or password), RESULT_UNREACHABLE, others
  int32_t nResult = 0;
  int64_t i64UserId = 0;
  int32_t nLoginTime = 0;
  uint16_t wMaxFriends = 0;
  int32_t nLoginKey = 0;  // key for web pages of this login
  uint16_t wCurLevel = 0;
  int64_t i64UserLevel = 0;
};

struct _STRU_GROUP_ITEM {
  CImString strName;
  uint8_t byType = 0;
};

struct _STRU_GROUP_LIST_RS : _STRU_BASE {
  IM_RECORD(_STRU_GROUP_LIST_RS, 1301)
  CImPtrList<_STRU_GROUP_ITEM> lstGroups;
};

struct _STRU_FRIEND_ITEM {
  int64_t i64UserId = 0;
  CImString strNickName;
  CImString strRemark;
  CImString strGroup;
  uint16_t wFace = 0;
  uint8_t byCustomFace = 0;
  int32_t nValue1 = 0;       // kept in the friend entry
  uint8_t byShowPicture = 0;
  int32_t nValue2 = 0;       // kept in the primary info
  CImString strLast;         // kept in the primary info
};

struct _STRU_FRIEND_LIST_RS : _STRU_BASE {
  IM_RECORD(_STRU_FRIEND_LIST_RS, 1302)
  CImPtrList<_STRU_FRIEND_ITEM> lstFriends;
};

struct _STRU_LOGIN_OK_RS : _STRU_BASE {
  IM_RECORD(_STRU_LOGIN_OK_RS, 1303)
  int32_t nError = 0;
};

struct _STRU_STATUS_ITEM {
  int64_t i64UserId = 0;
  uint8_t byStatus = 0;
  int32_t nValue = 0;
  uint8_t byCamera = 0;
};

// 1304 (friends' presence) and 1257 (members' presence, with result and id).
struct _STRU_STATUS_LIST_RS : _STRU_BASE {
  IM_RECORD(_STRU_STATUS_LIST_RS, 1304)
  uint8_t byResult = 0;
  int32_t nCommunityId = 0;
  CImPtrList<_STRU_STATUS_ITEM> lstStatus;
};

struct _STRU_USER_DETAIL_RS : _STRU_BASE {
  IM_RECORD(_STRU_USER_DETAIL_RS, 1319)
  int32_t nResult = 0;  // 1 valid
  int64_t i64UserId = 0;
  CImString strNickName;
  uint16_t wFace = 0;
  uint8_t byCustomFace = 0;
  int32_t nValue = 0;
  uint8_t bySex = 0;  // the first detail byte
  uint16_t wYear = 0;
  uint8_t byMonth = 0;
  uint8_t byDay = 0;
  uint8_t byBlood = 0;
  uint8_t byAddPolicy = 0;
  int32_t nInterests = 0;
  int32_t nOnlineMinutes = 0;
  uint8_t byShowPicture = 0;
  CImString strProvince;  // decimal texts
  CImString strCity;
  CImString strArea;
  CImString strRealName;
  CImString strSchool;
  CImString strJob;
  CImString strEmail;
  CImString strPhone;
  CImString strHomePage;
  CImString strIntroduction;
  CImString strSignature;
};

struct _STRU_FRIEND_CHANGE_RS : _STRU_BASE {
  IM_RECORD(_STRU_FRIEND_CHANGE_RS, 1322)
  uint8_t byResult = 0;  // 2 failure
  int64_t i64UserId = 0;
  uint8_t byOperation = 0;  // as in 1209
  CImString strText;        // group or remark name
};

struct _STRU_FRIEND_GROUP_CHANGE_RS : _STRU_BASE {
  IM_RECORD(_STRU_FRIEND_GROUP_CHANGE_RS, 1309)
  uint8_t byResult = 0;     // 2 failure
  uint8_t byOperation = 0;  // as in 1206
  CImString strName;
};

struct _STRU_STATUS_CODE_RS : _STRU_BASE {
  IM_RECORD(_STRU_STATUS_CODE_RS, 1400)
  int32_t nCode = 0;  // 1400 to 1404
};

struct _STRU_USER_STATUS_RS : _STRU_BASE {
  IM_RECORD(_STRU_USER_STATUS_RS, 656)
  int64_t i64UserId = 0;
  uint8_t byStatus = 0;
};

struct _STRU_FRIEND_VALUE_ITEM {
  int64_t i64UserId = 0;
  int32_t nValue = 0;
};

struct _STRU_FRIEND_VALUE_RS : _STRU_BASE {
  IM_RECORD(_STRU_FRIEND_VALUE_RS, 651)
  CImPtrList<_STRU_FRIEND_VALUE_ITEM> lstValues;
};

struct _STRU_SYSTEM_MSG_COUNT_RS : _STRU_BASE {
  IM_RECORD(_STRU_SYSTEM_MSG_COUNT_RS, 657)
  int32_t nLatest = 0;
};

struct _STRU_SYSTEM_MSG_RS : _STRU_BASE {
  IM_RECORD(_STRU_SYSTEM_MSG_RS, 659)
  int32_t nNumber = 0;
  uint8_t byKind = 0;
  CImString strText;
  CImString strProvinces;
  CImString strCities;
  uint8_t byTarget = 0;
  uint16_t wYearLow = 0;
  uint16_t wYearHigh = 0;
  uint16_t wPopup1 = 0;
  uint16_t wPopup2 = 0;
};

// 601 (own signature changed), 603 (own signature), 605 (a friend's).
struct _STRU_SIGNATURE_RS : _STRU_BASE {
  IM_RECORD(_STRU_SIGNATURE_RS, 603)
  uint8_t byResult = 0;
  int64_t i64UserId = 0;
  CImString strSignature;
};

// 1306: the own face changed.
struct _STRU_FACE_CHANGE_RS : _STRU_BASE {
  IM_RECORD(_STRU_FACE_CHANGE_RS, 1306)
  uint8_t byResult = 0;  // 1 success
  uint16_t wFace = 0;
};

struct _STRU_IMAGE_ITEM {
  int64_t i64UserId = 0;
  CImString strPath;
};

// 611 (show pictures) and 616 (custom faces).
struct _STRU_IMAGE_LIST_RS : _STRU_BASE {
  IM_RECORD(_STRU_IMAGE_LIST_RS, 611)
  CImString strBaseAddress;
  CImPtrList<_STRU_IMAGE_ITEM> lstImages;
};
