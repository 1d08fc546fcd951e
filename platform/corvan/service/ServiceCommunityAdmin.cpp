// Group administration and a member's own group settings: the base
// information and bulletin, the join policy, managers, handing the group
// over, the own card, the message settings and quitting. The sender hears the result
// (result 1 done, 2 refused); after a change the members on line get the
// group's data again, so their windows show it.
#include "CCommunityService.h"
#include "CServiceLogic.h"

namespace corvan {
namespace {

const size_t kMaxName = 60;
const size_t kMaxIntroduction = 512;
const size_t kMaxBulletin = 1024;
const size_t kMaxFollowed = 500;
const size_t kMaxCard = 30;
// Masking keeps only bits 8 and 32 of a member's filter; for example, a filter of 0xFF is stored
// as 40 and a filter of 1 as 0.
const uint8_t kFilterFlags = 8 | 32;  // members followed, managers

// Builds the answer that each handler here hands to Send. Result 1 means done and 2 means refused;
// the member is 0 where the change concerns no one member.
_STRU_COMMUNITY_RESULT_RS* Result(int command, int32_t community, int64_t member, bool done) {
  auto* rs = new _STRU_COMMUNITY_RESULT_RS;
  rs->nCommand = command;
  rs->nCommunityId = community;
  rs->i64MemberId = member;
  rs->byResult = done ? 1 : 2;
  return rs;
}

}  // namespace

// A pure permission check on roles, where role 0 means not a member. Making a manager needs a
// plain member as target, so promoting a manager again is refused. Handing over needs any member
// but the owner himself.
bool MayChangeCommunity(ECommunityChange change, int actorRole, int targetRole, bool targetIsActor) {
  switch (change) {
    case CHANGE_BASE_INFO:
    case CHANGE_JOIN_POLICY:
      // The target is not looked at here, so callers pass role 0 and false.
      return actorRole == ROLE_OWNER || actorRole == ROLE_MANAGER;
    case CHANGE_MAKE_MANAGER:
      return actorRole == ROLE_OWNER && targetRole == ROLE_MEMBER && !targetIsActor;
    case CHANGE_UNMAKE_MANAGER:
      return actorRole == ROLE_OWNER && targetRole == ROLE_MANAGER && !targetIsActor;
    case CHANGE_OWNER:
      return actorRole == ROLE_OWNER && targetRole != 0 && !targetIsActor;
  }
  // Any change value without a case is refused.
  return false;
}

void CCommunityService::RegisterCommunityAdminHandlers() {
  AddHandler(512, &CCommunityService::OnSetOwnCard);
  AddHandler(514, &CCommunityService::OnHandOverCommunity);
  AddHandler(525, &CCommunityService::OnSetCommunityInfo);
  AddHandler(527, &CCommunityService::OnSetCommunityManager);
  AddHandler(529, &CCommunityService::OnSetMessageSettings);
  AddHandler(532, &CCommunityService::OnSetJoinPolicy);
  AddHandler(518, &CCommunityService::OnQuitCommunity);
}

// Only members with a session are sent data. SendCommunityData reads each session's own settings,
// so every member gets his own receive mode, filter and followed list.
void CCommunityService::SendCommunityDataToMembers(int32_t community) {
  for (const tagMemberRow& m : m_store.Members(community))
    if (tagSession* s = SessionOfAccount(m.id)) SendCommunityData(*s, community);
}

void CCommunityService::OnSetCommunityInfo(tagSession& s, const _STRU_BASE& record) {
  const auto& rq = static_cast<const _STRU_COMMUNITY_BASEINFO_RQ&>(record);
  tagCommunityRow row;
  // The row is read first so that fields the request does not carry keep their stored values when
  // the row is written back. An empty name is refused.
  bool done = m_store.Community(rq.nCommunityId, row) &&
              MayChangeCommunity(CHANGE_BASE_INFO, m_store.MemberRole(rq.nCommunityId, s.account), 0, false) &&
              !rq.strName.empty() && rq.strName.size() <= kMaxName &&
              rq.strIntroduction.size() <= kMaxIntroduction && rq.strBulletin.size() <= kMaxBulletin;
  if (done) {
    row.name = rq.strName;
    row.intro = rq.strIntroduction;
    row.bulletin = rq.strBulletin;
    // A failed write turns the answer into 2, and the members are not refreshed.
    done = m_store.SetCommunityInfo(row);
  }
  Send(s, Result(526, rq.nCommunityId, 0, done));
  if (done) SendCommunityDataToMembers(rq.nCommunityId);
}

void CCommunityService::OnSetJoinPolicy(tagSession& s, const _STRU_BASE& record) {
  const auto& rq = static_cast<const _STRU_COMMUNITY_VALIDINFO_RQ&>(record);
  // Policies 0 to 2 are accepted: joining treats 0 as anyone may join and 2 as nobody may.
  bool done = rq.byJoinPolicy <= 2 &&
              MayChangeCommunity(CHANGE_JOIN_POLICY, m_store.MemberRole(rq.nCommunityId, s.account), 0, false) &&
              m_store.SetJoinPolicy(rq.nCommunityId, rq.byJoinPolicy);
  Send(s, Result(533, rq.nCommunityId, 0, done));
  if (done) SendCommunityDataToMembers(rq.nCommunityId);
}

void CCommunityService::OnSetCommunityManager(tagSession& s, const _STRU_BASE& record) {
  const auto& rq = static_cast<const _STRU_COMMUNITY_SUBADMIN_RQ&>(record);
  ECommunityChange change = rq.byManager ? CHANGE_MAKE_MANAGER : CHANGE_UNMAKE_MANAGER;
  // A nonzero byManager asks for promotion and zero for demotion. The target's current role
  // decides which of the two is allowed.
  bool done = MayChangeCommunity(change, m_store.MemberRole(rq.nCommunityId, s.account),
                                 m_store.MemberRole(rq.nCommunityId, rq.i64MemberId), rq.i64MemberId == s.account) &&
              m_store.SetMemberRole(rq.nCommunityId, rq.i64MemberId, rq.byManager ? ROLE_MANAGER : ROLE_MEMBER);
  Send(s, Result(528, rq.nCommunityId, rq.i64MemberId, done));
  if (done) SendCommunityDataToMembers(rq.nCommunityId);
}

// The new owner takes the group; the old one stays as a manager.
void CCommunityService::OnHandOverCommunity(tagSession& s, const _STRU_BASE& record) {
  const auto& rq = static_cast<const _STRU_COMMUNITY_MANAGER_RQ&>(record);
  // The && chain sets the new owner first and demotes the sender only after that write succeeds.
  bool done = MayChangeCommunity(CHANGE_OWNER, m_store.MemberRole(rq.nCommunityId, s.account),
                                 m_store.MemberRole(rq.nCommunityId, rq.i64MemberId), rq.i64MemberId == s.account) &&
              m_store.SetMemberRole(rq.nCommunityId, rq.i64MemberId, ROLE_OWNER) &&
              m_store.SetMemberRole(rq.nCommunityId, s.account, ROLE_MANAGER);
  Send(s, Result(515, rq.nCommunityId, rq.i64MemberId, done));
  if (done) SendCommunityDataToMembers(rq.nCommunityId);
}

// A member's own card: kept, and sent to the other members on line as the
// card notice a member's client sends (537).
void CCommunityService::OnSetOwnCard(tagSession& s, const _STRU_BASE& record) {
  const auto& rq = static_cast<const _STRU_COMMUNITY_CARD_RQ&>(record);
  // The card is limited to kMaxCard bytes and may be set only by a member of the group.
  bool done = rq.strCard.size() <= kMaxCard && m_store.MemberRole(rq.nCommunityId, s.account) != 0 &&
              m_store.SetMemberCard(rq.nCommunityId, s.account, rq.strCard);
  Send(s, Result(513, rq.nCommunityId, s.account, done));
  if (!done) return;
  // Members without a session are skipped, so the notice reaches only those on line. Only the
  // first card text is filled.
  for (const tagMemberRow& m : m_store.Members(rq.nCommunityId)) {
    if (m.id == s.account || !SessionOfAccount(m.id)) continue;
    auto* card = new _STRU_COMMUNITY_NOTIFY_RQ;
    card->i64UserId = s.account;
    card->i64MemberId = m.id;
    card->nCommunityId = rq.nCommunityId;
    card->strCard[0] = rq.strCard;
    SendToAccount(m.id, 537, card, false);
  }
}

// Only the member's own settings change: nobody else is told.
void CCommunityService::OnSetMessageSettings(tagSession& s, const _STRU_BASE& record) {
  const auto& rq = static_cast<const _STRU_COMMUNITY_ATTENTION_RQ&>(record);
  tagMemberSettings settings;
  settings.messageSetting = rq.byMessageSetting;
  // The filter is stored masked, so unknown bits are dropped instead of refused.
  settings.filter = rq.byFilter & kFilterFlags;
  bool done = rq.byMessageSetting <= 2 && rq.lstFollowed.size() <= kMaxFollowed &&
              m_store.MemberRole(rq.nCommunityId, s.account) != 0;
  // Followed ids of non-members are dropped quietly rather than failing the request. For example,
  // [5, 7] with 7 outside the group stores [5].
  for (size_t i = 0; done && i < rq.lstFollowed.size(); ++i)
    if (m_store.MemberRole(rq.nCommunityId, rq.lstFollowed[i])) settings.followed.push_back(rq.lstFollowed[i]);
  done = done && m_store.SetMessageSettings(rq.nCommunityId, s.account, settings);
  Send(s, Result(530, rq.nCommunityId, 0, done));
}

// Leaving a group: the owner only as its last member. The others on line
// hear that he left.
void CCommunityService::OnQuitCommunity(tagSession& s, const _STRU_BASE& record) {
  const auto& rq = static_cast<const _STRU_COMMUNITY_QUIT_RQ&>(record);
  // The group's number arrives in nValue2.
  int32_t id = rq.nValue2;
  int role = m_store.MemberRole(id, s.account);
  // An owner may quit only while the member list has exactly one entry, which is himself; any
  // other member may quit at any time.
  bool done = role != 0 && (role != ROLE_OWNER || m_store.Members(id).size() == 1) &&
              RemoveMember(id, s.account);
  Send(s, Result(519, id, s.account, done));
  if (!done) return;
  // The member list is read after the removal, so the one who quit is not among those told.
  for (const tagMemberRow& m : m_store.Members(id)) {
    auto* out = new _STRU_COMMUNITY_MEMBER_OUT_RS;
    out->nCommunityId = id;
    out->i64MemberId = s.account;
    SendToAccount(m.id, 511, out, false);
  }
}

}  // namespace corvan
