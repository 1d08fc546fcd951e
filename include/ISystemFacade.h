// The command facade's seven interfaces, operations in slot order. Every
// request of the client goes through them; operations that take a caller's
// record pass it unchanged and return the core's result.
#pragma once

#include <cstdint>
#include <string>

#include "ProtocolRecords.h"

// Account, presence, friend-list and signature operations. The four that take a record return the
// core's result; the rest take plain values and return nothing.
class ISystemMain {
 public:
  virtual void Login(const char* account, const char* password, uint8_t status) = 0;
  virtual void CancelLogin() = 0;
  virtual void SetStatus(uint8_t status, uint8_t second) = 0;
  virtual void IgnoreText(const char* text) = 0;
  virtual int SendServerInfo(_STRU_SERVER_INFO_RQ* record) = 0;
  virtual void SetRemarkName(int64_t userId, const char* name) = 0;
  virtual void MoveFriend(int64_t userId, const char* group, uint8_t kind, const char* curGroup,
                          uint8_t curKind) = 0;
  virtual void DeleteFriend(int64_t userId) = 0;
  virtual void DeleteFriendGroup(const char* name) = 0;
  virtual void RenameFriendGroup(const char* newName, const char* oldName) = 0;
  virtual void AddFriendGroup(const char* name) = 0;
  virtual void SetSignature(const char* text) = 0;
  virtual void RequestSignatures(int64_t userId) = 0;
  virtual int AnnounceSignature(_STRU_SIGNATURE_NOTIFY_RQ* record) = 0;
  virtual int Register(_STRU_REGISTER_USER_RQ* record) = 0;
  virtual int RequestSystemMessage(_STRU_SYSTEM_MSG_RQ* record) = 0;
};

// Chat with one user. RequestUserInfo here and the one in ISystemCfg are separate slots of
// separate interfaces.
class ISystemChat {
 public:
  // The record itself is built with number 1310, which incoming messages keep.
  virtual int SendTextChat(_STRU_TEXT_CHAT* record) = 0;  // sent as 1207
  // The record's byFlags picks the command: 1 a shake, 2 typing.
  virtual int SendChatCommand(_STRU_CHAT_COMMAND_ID* record) = 0;
  virtual void RequestUserInfo(int64_t userId) = 0;
};

class ISystemCfg {
 public:
  // Takes the base type, so the caller chooses which record goes.
  virtual int SendConfig(_STRU_BASE* record) = 0;  // 1203
  virtual void RequestUserInfo(int64_t userId) = 0;
  virtual void SendCommunityList() = 0;
  virtual void RequestUserStatus(int64_t userId) = 0;
};

class ISystemFind {
 public:
  virtual int FindUsers(_STRU_FIND_USER_RQ* record) = 0;
  virtual int FindCommunities(_STRU_FIND_COMMUNITY_RQ* record) = 0;
};

class ISystemFriend {
 public:
  virtual int SendAddFriendRequest(_STRU_ADD_FRIEND_RQ* record) = 0;
  virtual int SendAddFriendAnswer(_STRU_ADD_FRIEND_ANSWER_RQ* record) = 0;
  // kind 0 sends operation 4, kind 1 operation 21, other kinds nothing.
  virtual void AddFriendToGroup(int64_t userId, std::string group, uint8_t value, uint8_t kind) = 0;
};

// Group operations. The numbered Send operations take a bare _STRU_BASE, and the records of those
// numbers include _STRU_COMMUNITY_CARD_RQ (512), _STRU_COMMUNITY_MANAGER_RQ (514),
// _STRU_COMMUNITY_BASEINFO_RQ (525), _STRU_COMMUNITY_SUBADMIN_RQ (527),
// _STRU_COMMUNITY_ATTENTION_RQ (529) and _STRU_COMMUNITY_VALIDINFO_RQ (532).
class ISystemCommunity {
 public:
  virtual void RequestCommunityList() = 0;
  virtual void RequestCommunityData(int32_t communityId) = 0;
  virtual void RequestCommunityMembers(int32_t communityId) = 0;
  virtual void RequestCommunityState(int32_t communityId) = 0;
  // The arguments match the fields of _STRU_COMMUNITY_VALUE_RQ (1260), whose answer 1261 reports 2
  // on failure.
  virtual void SetCommunityValue(int32_t communityId, int32_t value1, int32_t value2,
                                 uint8_t value3) = 0;
  // The message itself travels in the record's embedded oChat.
  virtual int SendCommunityChat(_STRU_CMM_CHAT_CM* record) = 0;
  virtual int SendCommunity502(_STRU_BASE* record) = 0;
  // For 504, nNumber is 0 when joining from a search and the invitation's number otherwise.
  virtual int JoinCommunity(_STRU_COMMUNITY_JOIN_RQ* record) = 0;
  // nNumber stays 0 when the client asks; the same record type also arrives as an incoming
  // request.
  virtual int AskJoinCommunity(_STRU_COMMUNITY_JOIN_ASK_RQ* record) = 0;
  // The answer carries the request's nNumber and byRefused.
  virtual int AnswerJoinRequest(_STRU_COMMUNITY_JOIN_ANSWER_RQ* record) = 0;
  virtual int SendCommunityAnswer(_STRU_COMMUNITY_ANSWER_RQ* record) = 0;
  virtual int AnswerInvitation(_STRU_COMMUNITY_INVITE_ANSWER_RQ* record) = 0;
  virtual int SendCommunity512(_STRU_BASE* record) = 0;
  virtual int SendCommunity514(_STRU_BASE* record) = 0;
  virtual int SendCommunityRequest(_STRU_COMMUNITY_REQUEST_RQ* record) = 0;
  // Answered by a result record numbered 519.
  virtual int QuitCommunity(_STRU_COMMUNITY_QUIT_RQ* record) = 0;
  // The result arrives as _STRU_CREATE_COMMUNITY_RS (521), with byResult 1 when the group was
  // created.
  virtual int CreateCommunity(_STRU_CREATE_COMMUNITY_RQ* record) = 0;
  virtual void RequestUserCommunities(int64_t userId) = 0;
  virtual int SendCommunityConfig(_STRU_COMMUNITY_CONFIG_RQ* record) = 0;
  virtual int SendCommunity525(_STRU_BASE* record) = 0;
  virtual int SetCommunity(_STRU_COMMUNITY_SET_RQ* record) = 0;
  virtual int SendCommunity534(_STRU_BASE* record) = 0;
  virtual int SendCommunity532(_STRU_BASE* record) = 0;
  virtual int SendCommunityClass(_STRU_COMMUNITY_CLASS_RQ* record) = 0;
  virtual int SendCommunity527(_STRU_BASE* record) = 0;
  virtual int SendCommunity529(_STRU_BASE* record) = 0;
  virtual void NotifyCommunityMembers(int32_t communityId) = 0;
};

class ISystemDownload {
 public:
  virtual void RequestChangedImages() = 0;
  virtual void RequestImage(int64_t userId) = 0;
  virtual void RequestChangedCustomFaces() = 0;
  virtual void RequestOwnCustomFace() = 0;
  virtual void RequestCustomFace(int64_t userId) = 0;
};
