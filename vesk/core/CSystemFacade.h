// The command facade: turns every request of the client into a numbered record
// handed to the protocol core. The only sender; records live on the stack and
// nothing sent is kept. GUI thread only.
#pragma once

#include <cstdint>
#include <string>

#include "IMsgtoIM.h"
#include "ISystemFacade.h"

class CCurrentUser;

// One object serves all seven client interfaces. Each command method builds or takes a record and
// passes it to Send with its command number, which hands it to the core set by SetMsgtoIM.
class CSystemFacade : public ISystemMain,
                      public ISystemChat,
                      public ISystemCfg,
                      public ISystemFind,
                      public ISystemFriend,
                      public ISystemCommunity,
                      public ISystemDownload {
 public:
  // The core pointer starts null, so until SetMsgtoIM is called every Send returns 0 and nothing
  // reaches the core.
  CSystemFacade() = default;
  // The defaulted destructor frees nothing. The core is not owned here, so whoever passed it to
  // SetMsgtoIM keeps it alive while this facade sends, and frees it afterwards.
  virtual ~CSystemFacade() = default;

  // Passing null detaches the core again, after which every command sends nothing and the
  // int-returning ones return 0.
  void SetMsgtoIM(IMsgtoIM* core) { m_pCore = core; }
  // Sends a caller's 650 record (the friend list handler's follow-up).
  int RequestFriendDetails(_STRU_FRIEND_DETAILS_RQ* record);
  // Sends a 1209 request built from its fields.
  void SendFriendGroupRq(int64_t userId, uint8_t operation, const char* text, const char* group,
                         uint8_t kind, const char* curGroup, uint8_t curKind);

  // ISystemMain
  void Login(const char* account, const char* password, uint8_t status) override;
  // The body is empty: no record is sent and nothing is undone.
  void CancelLogin() override {}
  void SetStatus(uint8_t status, uint8_t second) override;
  // The text is dropped; no record is sent.
  void IgnoreText(const char*) override {}
  // Like every int-returning command, this returns Send's result, which is 0 when there is no core
  // or the record pointer is null.
  int SendServerInfo(_STRU_SERVER_INFO_RQ* record) override;
  void SetRemarkName(int64_t userId, const char* name) override;
  void MoveFriend(int64_t userId, const char* group, uint8_t kind, const char* curGroup,
                  uint8_t curKind) override;
  void DeleteFriend(int64_t userId) override;
  void DeleteFriendGroup(const char* name) override;
  void RenameFriendGroup(const char* newName, const char* oldName) override;
  void AddFriendGroup(const char* name) override;
  void SetSignature(const char* text) override;
  void RequestSignatures(int64_t userId) override;
  // The caller's record goes out as is under 604. The facade keeps no copy after the call returns.
  int AnnounceSignature(_STRU_SIGNATURE_NOTIFY_RQ* record) override { return Send(604, record); }
  int Register(_STRU_REGISTER_USER_RQ* record) override { return Send(653, record); }
  int RequestSystemMessage(_STRU_SYSTEM_MSG_RQ* record) override;

  // ISystemChat (RequestUserInfo also serves ISystemCfg)
  int SendTextChat(_STRU_TEXT_CHAT* record) override { return Send(_STRU_TEXT_CHAT::SEND_COMMAND, record); }
  // The chat-command record is sent under 652, whatever command it carries inside.
  int SendChatCommand(_STRU_CHAT_COMMAND_ID* record) override { return Send(652, record); }
  void RequestUserInfo(int64_t userId) override;

  // ISystemCfg
  int SendConfig(_STRU_BASE* record) override { return Send(1203, record); }
  void SendCommunityList() override;
  void RequestUserStatus(int64_t userId) override;

  // ISystemFind
  int FindUsers(_STRU_FIND_USER_RQ* record) override { return Send(1208, record); }
  // The caller fills the search record; the facade only attaches 500, and the results come back to
  // the controller's sinks.
  int FindCommunities(_STRU_FIND_COMMUNITY_RQ* record) override { return Send(500, record); }

  // ISystemFriend
  int SendAddFriendRequest(_STRU_ADD_FRIEND_RQ* record) override { return Send(1211, record); }
  int SendAddFriendAnswer(_STRU_ADD_FRIEND_ANSWER_RQ* record) override { return Send(1212, record); }
  // The group name arrives by value, so the caller's string may change or die as soon as the call
  // returns.
  void AddFriendToGroup(int64_t userId, std::string group, uint8_t value, uint8_t kind) override;

  // ISystemCommunity
  void RequestCommunityList() override;
  void RequestCommunityData(int32_t communityId) override;
  void RequestCommunityMembers(int32_t communityId) override;
  void RequestCommunityState(int32_t communityId) override;
  void SetCommunityValue(int32_t communityId, int32_t value1, int32_t value2, uint8_t value3) override;
  int SendCommunityChat(_STRU_CMM_CHAT_CM* record) override { return Send(1262, record); }
  // This takes the plain base record, so any record type can be passed. Command 502 alone tells
  // the core how to read it. The same holds for the other numbered community senders below.
  int SendCommunity502(_STRU_BASE* record) override { return Send(502, record); }
  int JoinCommunity(_STRU_COMMUNITY_JOIN_RQ* record) override { return Send(504, record); }
  int AskJoinCommunity(_STRU_COMMUNITY_JOIN_ASK_RQ* record) override { return Send(506, record); }
  int AnswerJoinRequest(_STRU_COMMUNITY_JOIN_ANSWER_RQ* record) override { return Send(507, record); }
  int SendCommunityAnswer(_STRU_COMMUNITY_ANSWER_RQ* record) override { return Send(508, record); }
  int AnswerInvitation(_STRU_COMMUNITY_INVITE_ANSWER_RQ* record) override { return Send(509, record); }
  int SendCommunity512(_STRU_BASE* record) override { return Send(512, record); }
  int SendCommunity514(_STRU_BASE* record) override { return Send(514, record); }
  int SendCommunityRequest(_STRU_COMMUNITY_REQUEST_RQ* record) override { return Send(516, record); }
  int QuitCommunity(_STRU_COMMUNITY_QUIT_RQ* record) override { return Send(518, record); }
  int CreateCommunity(_STRU_CREATE_COMMUNITY_RQ* record) override { return Send(520, record); }
  // The user id is an input here; unlike OwnId, this does not read the current user's data.
  void RequestUserCommunities(int64_t userId) override;
  int SendCommunityConfig(_STRU_COMMUNITY_CONFIG_RQ* record) override { return Send(522, record); }
  int SendCommunity525(_STRU_BASE* record) override { return Send(525, record); }
  int SetCommunity(_STRU_COMMUNITY_SET_RQ* record) override { return Send(531, record); }
  int SendCommunity534(_STRU_BASE* record) override { return Send(534, record); }
  int SendCommunity532(_STRU_BASE* record) override { return Send(532, record); }
  int SendCommunityClass(_STRU_COMMUNITY_CLASS_RQ* record) override { return Send(535, record); }
  int SendCommunity527(_STRU_BASE* record) override { return Send(527, record); }
  int SendCommunity529(_STRU_BASE* record) override { return Send(529, record); }
  void NotifyCommunityMembers(int32_t communityId) override;

  // ISystemDownload
  void RequestChangedImages() override;
  void RequestImage(int64_t userId) override;
  void RequestChangedCustomFaces() override;
  void RequestOwnCustomFace() override;
  void RequestCustomFace(int64_t userId) override;

 private:
  // Hands a record to the core; 0 without a core or record.
  int Send(int command, _STRU_BASE* record);
  // The own id: the primary info's id, or its id text read as a number;
  // false when the current user's data are missing.
  bool OwnId(int64_t& id, bool fromText) const;
  // Declared for the friend-group edits; operation and kind are raw byte codes passed through to
  // the record.
  void SendFriendGroupOp(uint8_t operation, const char* name, const char* oldName, uint8_t kind);
  // Collects flagged users (clearing the flags) for 610 or 615.
  bool CollectFlagged(CImIdList& ids, bool customFace);

  // This is borrowed and may be null at any time; Send checks it on every call.
  IMsgtoIM* m_pCore = nullptr;
};
