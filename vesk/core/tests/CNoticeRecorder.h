// A fake of the controller's sinks for the dispatcher and queue tests: it
// records every notice its sinks receive, as text ("OnFriendStatus 0 10002").
#pragma once

#include <string>
#include <vector>

#include "ICoreEventSinks.h"

// Implements all seven sinks and the host, so one object can be handed to every setter. Sink calls
// and host calls then land in one list in the order they happened.
class CNoticeRecorder : public IUserEventSink,
                            public IChatEventSink,
                            public IFriendInfoEventSink,
                            public IFindEventSink,
                            public IPersonalEventSink,
                            public ICommunityEventSink,
                            public IImageEventSink,
                            public IDispatchHost {
 public:
  virtual ~CNoticeRecorder() = default;
  // What the sinks received, oldest first ("OnLoginResult 3 ", ...).
  const std::vector<std::string>& Received() const { return m_received; }
  // Lets a test drop the notices of its setup and check only those of the step under test.
  void ClearReceived() { m_received.clear(); }

  // The code goes through Num, so it is printed as a number. An empty text leaves a trailing
  // blank: a successful login records "OnLoginResult 1 ".
  bool OnLoginResult(int8_t code, const char* text) override { return Note("OnLoginResult " + Num(code) + " " + text); }
  bool OnFriendGroupList(const char* name) override { return Note(std::string("OnFriendGroupList ") + name); }
  bool OnFriendList(const char* id) override { return Note(std::string("OnFriendList ") + id); }
  bool OnFriendStatus(uint8_t old, int64_t id) override { return Note("OnFriendStatus " + Num(old) + " " + Num(id)); }
  // One override serves both IUserEventSink and IFriendInfoEventSink, which declare it with the
  // same signature. The record cannot tell the two notices apart.
  bool OnFriendInfoChanged(int64_t id) override { return Note("OnFriendInfoChanged " + Num(id)); }
  // This is a query, not a notice, so nothing is recorded. A reply counts as accepted unless its
  // result is 2.
  bool IsReplyAccepted(_STRU_FRIEND_CHANGE_RS* r) override { return r->byResult != 2; }
  // Only the operation is recorded, e.g. "OnFriendChanged 10" for a move to the black list.
  bool OnFriendChanged(_STRU_FRIEND_CHANGE_RS* r) override { return Note("OnFriendChanged " + Num(r->byOperation)); }
  bool OnFriendGroupChanged(_STRU_FRIEND_GROUP_CHANGE_RS* r) override { return Note("OnFriendGroupChanged " + Num(r->byOperation)); }
  bool OnForcedLogOff() override { return Note("OnForcedLogOff"); }
  bool OnStatusCode(uint32_t code) override { return Note("OnStatusCode " + Num(code)); }
  bool OnRegisterResult(_STRU_BASE*) override { return Note("OnRegisterResult"); }

  bool OnTextChat(_STRU_TEXT_CHAT* r) override { return Note("OnTextChat " + Num(r->i64UserId)); }
  bool OnChatCommand(_STRU_CHAT_COMMAND_ID*) override { return Note("OnChatCommand"); }
  bool OnSendRefused(_STRU_SEND_REFUSED*) override { return Note("OnSendRefused"); }

  bool OnOwnFaceChanged(_STRU_FACE_CHANGE_RS*) override { return Note("OnOwnFaceChanged"); }
  bool OnFriendStatusByte(_STRU_USER_STATUS_RS*) override { return Note("OnFriendStatusByte"); }

  bool OnFindUsersResult(_STRU_FIND_USER_RS*) override { return Note("OnFindUsersResult"); }
  bool OnAddFriendRequest(_STRU_BASE*) override { return Note("OnAddFriendRequest"); }
  bool OnAddFriendAnswer(_STRU_BASE*) override { return Note("OnAddFriendAnswer"); }
  bool OnFindGroupsResult(_STRU_FIND_COMMUNITY_RS*) override { return Note("OnFindGroupsResult"); }
  bool OnAddedAsFriend(_STRU_BASE*) override { return Note("OnAddedAsFriend"); }

  // Records nothing and answers false: this is the one sink call that leaves no trace.
  bool OnPersonalNotice(_STRU_BASE*) override { return false; }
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

  // The whole mutex name is recorded, so a test can check the "IM$" prefix that OnLoggedIn builds.
  void CreateAccountMutex(const char* name) override { Note(std::string("CreateAccountMutex ") + name); }
  void RequestDomainXml() override { Note("RequestDomainXml"); }
  void RequestVersionXml() override { Note("RequestVersionXml"); }
  void RequestAdvertXml() override { Note("RequestAdvertXml"); }
  void UpdateCommentMemberNotify(int32_t id, int64_t member) override {
    Note("UpdateCommentMemberNotify " + Num(id) + " " + Num(member));
  }
  // Width and height are left out of the record; only the kind and the text are kept.
  void ShowBombWnd(uint8_t kind, uint16_t, uint16_t, const char* text) override {
    Note("ShowBombWnd " + Num(kind) + " " + text);
  }
 protected:
  // Records one call.
  virtual bool Note(const std::string& call) {
    // Note is virtual, so a derived fake can answer false to refuse a notice. The host calls
    // ignore the answer.
    m_received.push_back(call);
    return true;
  }
  // Takes long long so that int8_t and uint8_t values print as numbers: an old status 0 becomes
  // "0" rather than a control character.
  static std::string Num(long long v) { return std::to_string(v); }

 private:
  // Grows with every recorded call until ClearReceived empties it.
  std::vector<std::string> m_received;
};
