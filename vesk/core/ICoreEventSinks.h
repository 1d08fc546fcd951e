// The application controller's notice sinks, operations in slot order, as the
// reply dispatcher calls them on the GUI thread. Records belong to the
// protocol core: a sink reads them and never keeps or frees them. Texts are
// GBK, owned by the caller for the duration of the call.
#pragma once

#include <cstdint>

#include "ProtocolRecords.h"

class IUserEventSink {
 public:
  virtual bool OnLoginResult(int8_t code, const char* text) = 0;  // 1300, 1303
  virtual bool OnFriendGroupList(const char* name) = 0;           // 1301
  virtual bool OnFriendList(const char* idText) = 0;               // 1302
  virtual bool OnFriendStatus(uint8_t oldStatus, int64_t userId) = 0;  // 1304
  virtual bool OnFriendInfoChanged(int64_t userId) = 0;            // after 1319
  virtual bool IsReplyAccepted(_STRU_FRIEND_CHANGE_RS* record) = 0;
  virtual bool OnFriendChanged(_STRU_FRIEND_CHANGE_RS* record) = 0;             // 1322
  virtual bool OnFriendGroupChanged(_STRU_FRIEND_GROUP_CHANGE_RS* record) = 0;  // 1309
  virtual bool OnForcedLogOff() = 0;                                 // 1400 code 1404
  virtual bool OnStatusCode(uint32_t code) = 0;                      // 1400 codes 1400..1403
  virtual bool OnRegisterResult(_STRU_BASE* record) = 0;             // 654
};

class IChatEventSink {
 public:
  virtual bool OnTextChat(_STRU_TEXT_CHAT* record) = 0;          // 1310
  virtual bool OnChatCommand(_STRU_CHAT_COMMAND_ID* record) = 0;  // 652
  virtual bool OnSendRefused(_STRU_SEND_REFUSED* record) = 0;     // 1311
};

class IFriendInfoEventSink {
 public:
  virtual bool OnOwnFaceChanged(_STRU_FACE_CHANGE_RS* record) = 0;   // 1306
  virtual bool OnFriendInfoChanged(int64_t userId) = 0;
  virtual bool OnFriendStatusByte(_STRU_USER_STATUS_RS* record) = 0;  // 656
};

class IFindEventSink {
 public:
  virtual bool OnFindUsersResult(_STRU_FIND_USER_RS* record) = 0;        // 1321
  virtual bool OnAddFriendRequest(_STRU_BASE* record) = 0;               // 1211
  virtual bool OnAddFriendAnswer(_STRU_BASE* record) = 0;                // 1212
  virtual bool OnFindGroupsResult(_STRU_FIND_COMMUNITY_RS* record) = 0;  // 501
  virtual bool OnAddedAsFriend(_STRU_BASE* record) = 0;                  // 1318
};

class IPersonalEventSink {
 public:
  virtual bool OnPersonalNotice(_STRU_BASE* record) = 0;
  virtual bool OnFileRequest(_STRU_FILE_FT_RQ* record) = 0;             // 1270
  virtual bool OnOwnSignatureChanged(_STRU_SIGNATURE_RS* record) = 0;  // 601
  virtual bool OnOwnSignature(_STRU_SIGNATURE_RS* record) = 0;         // 603
  virtual bool OnFriendSignature(_STRU_SIGNATURE_RS* record) = 0;      // 605
};

class ICommunityEventSink {
 public:
  virtual bool OnGroupList(int32_t communityId, const char* name) = 0;  // 1251
  virtual bool OnGroupReply1261(_STRU_COMMUNITY_VALUE_RS* record) = 0;
  virtual bool OnGroupChat(_STRU_CMM_CHAT_CM* record) = 0;  // 1262
  virtual bool OnGroupReply503(_STRU_BASE* record) = 0;
  virtual bool OnJoinResult(_STRU_BASE* record) = 0;                            // 505
  virtual bool OnJoinRequest(_STRU_COMMUNITY_JOIN_ASK_RQ* record) = 0;          // 506
  virtual bool OnJoinAnswer(_STRU_COMMUNITY_JOIN_ANSWER_RQ* record) = 0;        // 507
  virtual bool OnGroupInvitation(_STRU_COMMUNITY_ANSWER_RQ* record) = 0;        // 508
  virtual bool OnInvitationAnswer(_STRU_COMMUNITY_INVITE_ANSWER_RQ* record) = 0;  // 509
  virtual bool OnMemberJoined(_STRU_BASE* record) = 0;    // 510
  virtual bool OnMemberRemoved(_STRU_BASE* record) = 0;   // 511
  virtual bool OnCardChanged(_STRU_BASE* record) = 0;     // 513
  virtual bool OnManagerChanged(_STRU_BASE* record) = 0;  // 515
  virtual bool OnMemberDeleted(_STRU_BASE* record) = 0;   // 517
  virtual bool OnGroupQuit(_STRU_BASE* record) = 0;       // 519
  virtual bool OnGroupCreated(_STRU_CREATE_COMMUNITY_RS* record) = 0;  // 521
  virtual bool OnGroupData(int32_t communityId, const char* name) = 0;  // 1253
  virtual bool OnGroupMember(int32_t communityId, int64_t memberId) = 0;  // 1255
  virtual bool OnUserGroups(_STRU_FIND_USER_COMMUNITY_RS* record) = 0;  // 524
  virtual bool OnBaseInfoChanged(_STRU_BASE* record) = 0;   // 526
  virtual bool OnValidInfoChanged(_STRU_BASE* record) = 0;  // 533
  virtual bool OnSubAdminChanged(_STRU_BASE* record) = 0;   // 528
  virtual bool OnAttentionChanged(_STRU_BASE* record) = 0;  // 530
};

class IImageEventSink {
 public:
  virtual bool OnShowImages(_STRU_IMAGE_LIST_RS* record) = 0;   // 611
  virtual bool OnCustomFaces(_STRU_IMAGE_LIST_RS* record) = 0;  // 616
};

// What the dispatcher asks of the controller and the application besides the
// sinks: the per-account mutex, the downloads that follow a login, and two
// window services.
class IDispatchHost {
 public:
  // Creates the named mutex unless one of that name exists (then keeps
  // nothing); the application keeps a created handle.
  virtual void CreateAccountMutex(const char* name) = 0;
  virtual void RequestDomainXml() = 0;
  virtual void RequestVersionXml() = 0;
  virtual void RequestAdvertXml() = 0;
  virtual void UpdateCommentMemberNotify(int32_t communityId, int64_t memberId) = 0;
  virtual void ShowBombWnd(uint8_t kind, uint16_t width, uint16_t height, const char* text) = 0;
};
