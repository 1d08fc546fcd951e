// The reply dispatcher: turns one notice record of the protocol core into the
// client's reaction, by its command number, on the GUI thread. Handlers bring
// the data model up to date, send follow-up requests through the facade and
// tell the controller's sinks. Records stay the core's: read, never kept.
#pragma once

#include <cstdint>
#include <functional>
#include <map>

#include "ICoreEventSinks.h"

class CSystemFacade;
class CCurrentUser;
class CUserPrimaryInfo;
class CUserInfo;

class CMsgDispatcher {
 public:
  CMsgDispatcher();

  // Runs the handler of command; 0 without doing anything when there is none.
  // A record whose type or valid flag does not match its number is dropped
  // (result -1).
  int Dispatch(int command, _STRU_BASE* record);
  size_t TableSize() const { return m_table.size(); }

  void SetUserEventSink(IUserEventSink* sink) { m_pUserSink = sink; }
  void SetChatEventSink(IChatEventSink* sink) { m_pChatSink = sink; }
  void SetFriendInfoEventSink(IFriendInfoEventSink* sink) { m_pFriendInfoSink = sink; }
  void SetFindEventSink(IFindEventSink* sink) { m_pFindSink = sink; }
  void SetPersonalEventSink(IPersonalEventSink* sink) { m_pPersonalSink = sink; }
  void SetCommunityEventSink(ICommunityEventSink* sink) { m_pCommunitySink = sink; }
  void SetImageEventSink(IImageEventSink* sink) { m_pImageSink = sink; }
  void SetSystemFacade(CSystemFacade* facade) { m_pFacade = facade; }
  void SetHost(IDispatchHost* host) { m_pHost = host; }

 private:
  typedef std::function<int(_STRU_BASE*)> Handler;
  template <class R>
  void Route(int command, int (CMsgDispatcher::*handler)(R*));
  template <class Sink, class R>
  void Pass(int command, Sink* CMsgDispatcher::*sink, bool (Sink::*operation)(R*));

  // Handlers with logic of their own (see the .cpp files by theme).
  int OnLoginReply(_STRU_LOGIN_RS* rs);
  int OnFriendGroups(_STRU_GROUP_LIST_RS* rs);
  int OnFriendList(_STRU_FRIEND_LIST_RS* rs);
  int OnLoggedIn(_STRU_LOGIN_OK_RS* rs);
  int OnFriendsPresence(_STRU_STATUS_LIST_RS* rs);
  int OnUserDetails(_STRU_USER_DETAIL_RS* rs);
  int OnFriendChanged(_STRU_FRIEND_CHANGE_RS* rs);
  int OnFriendGroupChanged(_STRU_FRIEND_GROUP_CHANGE_RS* rs);
  int OnStatusCode(_STRU_STATUS_CODE_RS* rs);
  int OnFriendValues(_STRU_FRIEND_VALUE_RS* rs);
  int OnCommunityList(_STRU_COMMUNITY_LIST_RS* rs);
  int OnCommunityData(_STRU_COMMUNITY_DATA_RS* rs);
  int OnCommunityMembers(_STRU_COMMUNITY_MEMBERS_RS* rs);
  int OnMembersPresence(_STRU_STATUS_LIST_RS* rs);
  int OnCommunityValue(_STRU_COMMUNITY_VALUE_RS* rs);
  int OnCommunityPassword(_STRU_COMMUNITY_PASSWORD_RS* rs);
  int OnMemberCard(_STRU_COMMUNITY_NOTIFY_RQ* rs);
  int OnSystemMessageCount(_STRU_SYSTEM_MSG_COUNT_RS* rs);
  int OnSystemMessage(_STRU_SYSTEM_MSG_RS* rs);

  // Shared steps.
  CUserInfo* OwnInfo() const;
  CUserPrimaryInfo* OwnPrimary() const;
  // Stores presence entries; reports each entry when reportOld, else each
  // change of a user the friend tree shows.
  void StorePresence(_STRU_STATUS_LIST_RS* rs, bool reportOld, int64_t skipId);
  void RequestSystemMessages(int32_t from, int32_t to);

  std::map<int32_t, Handler> m_table;
  IUserEventSink* m_pUserSink = nullptr;
  IChatEventSink* m_pChatSink = nullptr;
  IFriendInfoEventSink* m_pFriendInfoSink = nullptr;
  IFindEventSink* m_pFindSink = nullptr;
  IPersonalEventSink* m_pPersonalSink = nullptr;
  ICommunityEventSink* m_pCommunitySink = nullptr;
  IImageEventSink* m_pImageSink = nullptr;
  CSystemFacade* m_pFacade = nullptr;
  IDispatchHost* m_pHost = nullptr;
};
