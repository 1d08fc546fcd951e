// Test doubles of the client core: a protocol core that records what is sent
// (as "command fields" text) and a controller that records every sink call.
#pragma once

#include <string>
#include <vector>

#include "ICoreEventSinks.h"
#include "IMsgtoIM.h"

class FakeCore : public IMsgtoIM {
 public:
  std::vector<std::string> sent;      // "1202 id=10001 second=0 status=2 value=255"
  std::vector<int> commands;
  int SendCommand(int command, _STRU_BASE* record) override;
  int Reserved1() override { return 0; }
  void Release() override {}
  int Reserved3() override { return 0; }
  IFileTransfer* CreateFileTransfer() override { return nullptr; }
  void ReleaseFileTransfer(int64_t) override {}
  IAVCallObject* GetAVCallObject() override { return nullptr; }
  ICustomFileControl* GetCustomFileControl() override { return nullptr; }
  ITAudioVideo* GetAudioVideo() override { return nullptr; }
};

class RecordingController : public IUserEventSink,
                            public IChatEventSink,
                            public IFriendInfoEventSink,
                            public IFindEventSink,
                            public IPersonalEventSink,
                            public ICommunityEventSink,
                            public IImageEventSink,
                            public IDispatchHost {
 public:
  std::vector<std::string> calls;
  bool Note(const std::string& call) { calls.push_back(call); return true; }
  static std::string Num(long long v) { return std::to_string(v); }

  bool OnLoginResult(int8_t code, const char* text) override { return Note("OnLoginResult " + Num(code) + " " + text); }
  bool OnFriendGroupList(const char* name) override { return Note(std::string("OnFriendGroupList ") + name); }
  bool OnFriendList(const char* id) override { return Note(std::string("OnFriendList ") + id); }
  bool OnFriendStatus(uint8_t old, int64_t id) override { return Note("OnFriendStatus " + Num(old) + " " + Num(id)); }
  bool OnFriendInfoChanged(int64_t id) override { return Note("OnFriendInfoChanged " + Num(id)); }
  bool IsReplyAccepted(_STRU_FRIEND_CHANGE_RS* r) override { return r->byResult != 2; }
  bool OnFriendChanged(_STRU_FRIEND_CHANGE_RS* r) override { return Note("OnFriendChanged " + Num(r->byOperation)); }
  bool OnFriendGroupChanged(_STRU_FRIEND_GROUP_CHANGE_RS* r) override { return Note("OnFriendGroupChanged " + Num(r->byOperation)); }
  bool OnForcedLogOff() override { return Note("OnForcedLogOff"); }
  bool OnStatusCode(uint32_t code) override { return Note("OnStatusCode " + Num(code)); }
  bool OnRegisterResult(_STRU_BASE*) override { return Note("OnRegisterResult"); }

  bool OnTextChat(_STRU_TEXT_CHAT* r) override { return Note("OnTextChat " + Num(r->i64UserId)); }
  bool OnChatCommand(_STRU_CHAT_COMMAND_ID*) override { return Note("OnChatCommand"); }

  bool OnOwnFaceChanged(_STRU_FACE_CHANGE_RS*) override { return Note("OnOwnFaceChanged"); }
  bool OnFriendStatusByte(_STRU_USER_STATUS_RS*) override { return Note("OnFriendStatusByte"); }

  bool OnFindUsersResult(_STRU_FIND_USER_RS*) override { return Note("OnFindUsersResult"); }
  bool OnAddFriendRequest(_STRU_BASE*) override { return Note("OnAddFriendRequest"); }
  bool OnAddFriendAnswer(_STRU_BASE*) override { return Note("OnAddFriendAnswer"); }
  bool OnFindGroupsResult(_STRU_FIND_COMMUNITY_RS*) override { return Note("OnFindGroupsResult"); }
  bool OnAddedAsFriend(_STRU_BASE*) override { return Note("OnAddedAsFriend"); }

  bool OnPersonalNotice(_STRU_BASE*) override { return Note("OnPersonalNotice"); }
  bool OnFileRequest(_STRU_FILE_FT_RQ*) override { return Note("OnFileRequest"); }
  bool OnOwnSignatureChanged(_STRU_SIGNATURE_RS*) override { return Note("OnOwnSignatureChanged"); }
  bool OnOwnSignature(_STRU_SIGNATURE_RS*) override { return Note("OnOwnSignature"); }
  bool OnFriendSignature(_STRU_SIGNATURE_RS*) override { return Note("OnFriendSignature"); }

  bool OnGroupList(int32_t id, const char* name) override { return Note("OnGroupList " + Num(id) + " " + name); }
  bool OnGroupReply1261(_STRU_COMMUNITY_VALUE_RS*) override { return Note("OnGroupReply1261"); }
  bool OnGroupChat(_STRU_CMM_CHAT_CM*) override { return Note("OnGroupChat"); }
  bool OnGroupReply503(_STRU_BASE*) override { return Note("OnGroupReply503"); }
  bool OnJoinResult(_STRU_BASE*) override { return Note("OnJoinResult"); }
  bool OnJoinRequest(_STRU_COMMUNITY_JOIN_ASK_RQ*) override { return Note("OnJoinRequest"); }
  bool OnJoinAnswer(_STRU_COMMUNITY_JOIN_ANSWER_RQ*) override { return Note("OnJoinAnswer"); }
  bool OnGroupInvitation(_STRU_COMMUNITY_ANSWER_RQ*) override { return Note("OnGroupInvitation"); }
  bool OnInvitationAnswer(_STRU_COMMUNITY_INVITE_ANSWER_RQ*) override { return Note("OnInvitationAnswer"); }
  bool OnMemberJoined(_STRU_BASE*) override { return Note("OnMemberJoined"); }
  bool OnMemberRemoved(_STRU_BASE*) override { return Note("OnMemberRemoved"); }
  bool OnCardChanged(_STRU_BASE*) override { return Note("OnCardChanged"); }
  bool OnManagerChanged(_STRU_BASE*) override { return Note("OnManagerChanged"); }
  bool OnMemberDeleted(_STRU_BASE*) override { return Note("OnMemberDeleted"); }
  bool OnGroupQuit(_STRU_BASE*) override { return Note("OnGroupQuit"); }
  bool OnGroupCreated(_STRU_CREATE_COMMUNITY_RS*) override { return Note("OnGroupCreated"); }
  bool OnGroupData(int32_t id, const char* name) override { return Note("OnGroupData " + Num(id) + " " + name); }
  bool OnGroupMember(int32_t id, int64_t member) override { return Note("OnGroupMember " + Num(id) + " " + Num(member)); }
  bool OnUserGroups(_STRU_FIND_USER_COMMUNITY_RS*) override { return Note("OnUserGroups"); }
  bool OnBaseInfoChanged(_STRU_BASE*) override { return Note("OnBaseInfoChanged"); }
  bool OnValidInfoChanged(_STRU_BASE*) override { return Note("OnValidInfoChanged"); }
  bool OnSubAdminChanged(_STRU_BASE*) override { return Note("OnSubAdminChanged"); }
  bool OnAttentionChanged(_STRU_BASE*) override { return Note("OnAttentionChanged"); }

  bool OnShowImages(_STRU_IMAGE_LIST_RS*) override { return Note("OnShowImages"); }
  bool OnCustomFaces(_STRU_IMAGE_LIST_RS*) override { return Note("OnCustomFaces"); }

  void CreateAccountMutex(const char* name) override { Note(std::string("CreateAccountMutex ") + name); }
  void RequestDomainXml() override { Note("RequestDomainXml"); }
  void RequestVersionXml() override { Note("RequestVersionXml"); }
  void RequestAdvertXml() override { Note("RequestAdvertXml"); }
  void UpdateCommentMemberNotify(int32_t id, int64_t member) override {
    Note("UpdateCommentMemberNotify " + Num(id) + " " + Num(member));
  }
  void ShowBombWnd(uint8_t kind, uint16_t, uint16_t, const char* text) override {
    Note("ShowBombWnd " + Num(kind) + " " + text);
  }
};
