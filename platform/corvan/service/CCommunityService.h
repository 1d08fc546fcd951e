// The service's groups: lists, data, members and their presence, group
// messages (kept once, in the group's history) and the demo members'
// answers (ServiceCommunity.cpp), the group directory, administration and a
// member's group settings (ServiceCommunityAdmin.cpp), joins, join
// requests, invitations and new groups (ServiceCommunityJoin.cpp). Its
// requests reach it through the service logic's handler table; it answers
// through the logic's sessions and delivery. Portable.
#pragma once

#include <cstdint>
#include <string>

#include "CServiceStore.h"
#include "ServiceSession.h"

struct _STRU_FIND_COMMUNITY_INFO;

namespace corvan {

class CMessageQueue;
class CServiceLogic;

class CCommunityService {
 public:
  explicit CCommunityService(CServiceLogic& logic);
  // Puts its requests into the logic's handler table.
  void Register();
  // The notice that tells a member that posts of the group were let go
  // before he read them (a post of the service), in its wire form.
  std::string GapNotice(int32_t community);

 private:
  typedef tagServiceSession tagSession;
  typedef void (CCommunityService::*Handler)(tagSession&, const _STRU_BASE&);
  void AddHandler(int command, Handler handler);
  void RegisterCommunityAdminHandlers();
  void RegisterCommunityJoinHandlers();

  // ServiceCommunity.cpp
  void OnCommunityList(tagSession& s, const _STRU_BASE& record);
  void OnCommunityData(tagSession& s, const _STRU_BASE& record);
  void OnCommunityMembers(tagSession& s, const _STRU_BASE& record);
  void OnCommunityState(tagSession& s, const _STRU_BASE& record);
  void OnCommunityChat(tagSession& s, const _STRU_BASE& record);
  void OnSetRecvMode(tagSession& s, const _STRU_BASE& record);
  void OnRemoveMember(tagSession& s, const _STRU_BASE& record);
  void OnMemberCard(tagSession& s, const _STRU_BASE& record);
  void OnUserCommunities(tagSession& s, const _STRU_BASE& record);
  void OnFindCommunities(tagSession& s, const _STRU_BASE& record);
  _STRU_FIND_COMMUNITY_INFO* FoundCommunity(const tagCommunityRow& c);
  void SendCommunityData(tagSession& s, int32_t community);
  bool HasMemberOnLine(int32_t community);
  // The group's demo members (accounts without login) answer a member's
  // message: one with an answer text echoes it, one on line without an
  // answer greets the sender once a session.
  void AnswerInGroupAsDemos(tagSession& s, const _STRU_CMM_CHAT_CM& said);
  void SendAsGroupDemo(const tagAccountRow& demo, const _STRU_CMM_CHAT_CM& like, const std::string& text,
                       int delayMs);

  // ServiceCommunityAdmin.cpp
  void OnSetCommunityInfo(tagSession& s, const _STRU_BASE& record);
  void OnSetOwnCard(tagSession& s, const _STRU_BASE& record);
  void OnSetJoinPolicy(tagSession& s, const _STRU_BASE& record);
  void OnSetCommunityManager(tagSession& s, const _STRU_BASE& record);
  void OnHandOverCommunity(tagSession& s, const _STRU_BASE& record);
  void OnSetMessageSettings(tagSession& s, const _STRU_BASE& record);
  void OnQuitCommunity(tagSession& s, const _STRU_BASE& record);
  void SendCommunityDataToMembers(int32_t community);

  // ServiceCommunityJoin.cpp
  void OnJoinCommunity(tagSession& s, const _STRU_BASE& record);
  void OnAskToJoin(tagSession& s, const _STRU_BASE& record);
  void OnAnswerJoin(tagSession& s, const _STRU_BASE& record);
  void OnInvite(tagSession& s, const _STRU_BASE& record);
  void OnAnswerInvitation(tagSession& s, const _STRU_BASE& record);
  void OnCreateCommunity(tagSession& s, const _STRU_BASE& record);
  // Makes the account a member unless the group is full, and tells the
  // members on line (510).
  bool AdmitMember(const tagCommunityRow& c, int64_t account);
  void AcceptAsDemo(tagSession& s, const tagCommunityRow& c, const tagAccountRow& demo);
  // The answer to a join that cannot happen (505 that the client shows as
  // a failure), or to one of a member (505 joined).
  void SendJoinResult(tagSession& s, int32_t community, const std::string& name, bool joined);

  // What it uses of the logic (CCommunityService.cpp).
  void Send(const tagSession& s, _STRU_BASE* record, int delayMs = 0);
  bool SendToAccount(int64_t account, int command, _STRU_BASE* record, bool store, int delayMs = 0);
  // A post kept in the group's history for its other members.
  bool KeepPost(int32_t community, std::string wire, int64_t sender, bool paid = false, int delayMs = 0);
  // Membership in the store, with the member's place in the group's posts.
  bool AddMember(int32_t community, int64_t account, int role);
  bool RemoveMember(int32_t community, int64_t account);
  void Refuse(uint32_t code, uint32_t retryMs = 0);
  void NotStored(const std::string& what);
  tagSession* SessionOfAccount(int64_t account);
  uint8_t ShownPresence(int64_t account) const;
  uint8_t PresenceFor(int64_t viewer, int64_t account);
  bool IsBlackListed(int64_t owner, int64_t other);
  CMessageQueue& Queue();

  CServiceLogic& m_logic;
  CServiceStore& m_store;
};

}  // namespace corvan
