// The dispatcher's table and the handlers that only pass a record on.
#include "CMsgDispatcher.h"

#include <type_traits>

#include "CoreGlobals.h"
#include "Dunmark.h"

namespace {
// A record is taken only when it is alive and of the type its number names.
template <class R>
R* RecordAs(_STRU_BASE* record) {
  // A null record, or one whose nValid is anything but 1, yields null; dynamic_cast then yields
  // null when the record's real type is not R, so a number mapped to another record type is
  // refused rather than misread.
  if (!record || record->nValid != 1) return nullptr;
  return dynamic_cast<R*>(record);
}
}  // namespace

// The lambda captures this, so the table entry works only while this dispatcher lives. A later
// Route or Pass for the same number would replace the earlier entry in the map.
template <class R>
void CMsgDispatcher::Route(int command, int (CMsgDispatcher::*handler)(R*)) {
  m_table[command] = [this, handler](_STRU_BASE* record) -> int {
    R* typed = RecordAs<R>(record);
    // The login reply reports an unreadable record itself.
    if (!typed && !std::is_same<R, _STRU_LOGIN_RS>::value) return -1;
    return (this->*handler)(typed);
  };
}

// The sink is held as a pointer to a member and read when the record arrives, not when it is
// registered, so a sink set later through its setter still reaches numbers registered here.
template <class Sink, class R>
void CMsgDispatcher::Pass(int command, Sink* CMsgDispatcher::*sink, bool (Sink::*operation)(R*)) {
  m_table[command] = [this, sink, operation](_STRU_BASE* record) -> int {
    R* typed = RecordAs<R>(record);
    if (!typed) return -1;
    // With no sink set, the record is accepted but nothing happens. The sink's bool is dropped and
    // 0 returned either way, so only an unreadable record gives -1.
    if (this->*sink) ((this->*sink)->*operation)(typed);
    return 0;
  };
}

// The whole table is filled once here. Each number appears only once, so no registration replaces
// another. Numbers with logic of their own use Route, and numbers that only hand the record to a
// sink use Pass.
CMsgDispatcher::CMsgDispatcher() {
  typedef CMsgDispatcher D;
  Route(1300, &D::OnLoginReply);
  Route(1301, &D::OnFriendGroups);
  Route(1302, &D::OnFriendList);
  Route(1303, &D::OnLoggedIn);
  Route(1304, &D::OnFriendsPresence);
  Route(1319, &D::OnUserDetails);
  Pass(1310, &D::m_pChatSink, &IChatEventSink::OnTextChat);
  Pass(652, &D::m_pChatSink, &IChatEventSink::OnChatCommand);
  Pass(1311, &D::m_pChatSink, &IChatEventSink::OnSendRefused);
  Pass(1306, &D::m_pFriendInfoSink, &IFriendInfoEventSink::OnOwnFaceChanged);
  Route(1322, &D::OnFriendChanged);
  Route(1309, &D::OnFriendGroupChanged);
  Route(1400, &D::OnStatusCode);
  Pass(1321, &D::m_pFindSink, &IFindEventSink::OnFindUsersResult);
  Pass(654, &D::m_pUserSink, &IUserEventSink::OnRegisterResult);
  Pass(656, &D::m_pFriendInfoSink, &IFriendInfoEventSink::OnFriendStatusByte);
  Pass(1318, &D::m_pFindSink, &IFindEventSink::OnAddedAsFriend);
  Pass(1211, &D::m_pFindSink, &IFindEventSink::OnAddFriendRequest);
  Pass(1212, &D::m_pFindSink, &IFindEventSink::OnAddFriendAnswer);
  Route(1251, &D::OnCommunityList);
  Route(1253, &D::OnCommunityData);
  Route(1255, &D::OnCommunityMembers);
  Route(1257, &D::OnMembersPresence);
  Route(1261, &D::OnCommunityValue);
  Pass(1262, &D::m_pCommunitySink, &ICommunityEventSink::OnGroupChat);
  Pass(1270, &D::m_pPersonalSink, &IPersonalEventSink::OnFileRequest);
  Pass(501, &D::m_pFindSink, &IFindEventSink::OnFindGroupsResult);
  Pass(503, &D::m_pCommunitySink, &ICommunityEventSink::OnGroupReply503);
  Pass(505, &D::m_pCommunitySink, &ICommunityEventSink::OnJoinResult);
  Pass(506, &D::m_pCommunitySink, &ICommunityEventSink::OnJoinRequest);
  Pass(507, &D::m_pCommunitySink, &ICommunityEventSink::OnJoinAnswer);
  Pass(508, &D::m_pCommunitySink, &ICommunityEventSink::OnGroupInvitation);
  Pass(509, &D::m_pCommunitySink, &ICommunityEventSink::OnInvitationAnswer);
  Pass(510, &D::m_pCommunitySink, &ICommunityEventSink::OnMemberJoined);
  Pass(511, &D::m_pCommunitySink, &ICommunityEventSink::OnMemberRemoved);
  Pass(513, &D::m_pCommunitySink, &ICommunityEventSink::OnCardChanged);
  Pass(515, &D::m_pCommunitySink, &ICommunityEventSink::OnManagerChanged);
  Pass(517, &D::m_pCommunitySink, &ICommunityEventSink::OnMemberDeleted);
  Pass(519, &D::m_pCommunitySink, &ICommunityEventSink::OnGroupQuit);
  Pass(521, &D::m_pCommunitySink, &ICommunityEventSink::OnGroupCreated);
  Pass(524, &D::m_pCommunitySink, &ICommunityEventSink::OnUserGroups);
  Pass(526, &D::m_pCommunitySink, &ICommunityEventSink::OnBaseInfoChanged);
  Pass(533, &D::m_pCommunitySink, &ICommunityEventSink::OnValidInfoChanged);
  Pass(528, &D::m_pCommunitySink, &ICommunityEventSink::OnSubAdminChanged);
  Pass(530, &D::m_pCommunitySink, &ICommunityEventSink::OnAttentionChanged);
  Route(536, &D::OnCommunityPassword);
  Route(537, &D::OnMemberCard);
  Pass(601, &D::m_pPersonalSink, &IPersonalEventSink::OnOwnSignatureChanged);
  Pass(603, &D::m_pPersonalSink, &IPersonalEventSink::OnOwnSignature);
  Pass(605, &D::m_pPersonalSink, &IPersonalEventSink::OnFriendSignature);
  Pass(611, &D::m_pImageSink, &IImageEventSink::OnShowImages);
  Pass(616, &D::m_pImageSink, &IImageEventSink::OnCustomFaces);
  Route(651, &D::OnFriendValues);
  Route(657, &D::OnSystemMessageCount);
  Route(659, &D::OnSystemMessage);
}

int CMsgDispatcher::Dispatch(int command, _STRU_BASE* record) {
  auto it = m_table.find(command);
  // An unknown number gives 0, the same result as a handled Pass record, so 0 does not tell the
  // caller that a handler ran.
  if (it == m_table.end()) return 0;
  return it->second(record);
}

// These helpers are null when there is no current user or the user has no data. They stop at the
// first missing link.
CUserInfo* CMsgDispatcher::OwnInfo() const {
  CCurrentUser* user = GetCurrentUser();
  return user ? user->GetUserInfo() : nullptr;
}

CUserPrimaryInfo* CMsgDispatcher::OwnPrimary() const {
  CUserInfo* info = OwnInfo();
  return info ? info->GetUserPrimaryInfo() : nullptr;
}
