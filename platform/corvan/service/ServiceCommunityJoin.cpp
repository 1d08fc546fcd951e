// Getting into groups: joining, asking to join, the owner's or a manager's
// answer, a member's invitation of a friend and its answer, and making a new
// group. Who may join is kept as passes in the store, so an answer that
// comes after a restart still lets the user in:
// - a join (504) succeeds for a group that lets anyone in, or with a pass:
//   a manager's yes to the user's request, or a member's invitation;
// - a request (506) goes to the owner and the managers; only they answer it
//   (507), and the asker hears the answer;
// - an invitation (508) comes from a member about one of his friends who is
//   not in the group yet; the friend's answer (509) goes back to him.
// A join that cannot happen (unknown group, nobody may join, the group is
// full, no pass) is answered 505 with result 1 and group 0, which the client
// shows as "加入群失败"; a member who joins again hears that he is in.
#include "CCommunityService.h"
#include "CServiceLogic.h"

namespace corvan {
namespace {

const size_t kMaxMembers = 100;   // a group takes no more members
const size_t kMaxOwned = 20;      // groups one user may own
const size_t kMaxName = 60;
const size_t kMaxIntroduction = 512;
const size_t kMaxText = 512;      // request, answer and invitation texts
const uint16_t kFirstCategory = 11000, kLastCategory = 11022;
const uint8_t kNobodyJoins = 2;
const int kDemoAnswerMs = 1500;  // a demo friend "thinks" before he accepts

bool IsAdmin(int role) { return role == ROLE_OWNER || role == ROLE_MANAGER; }

}  // namespace

void CCommunityService::RegisterCommunityJoinHandlers() {
  AddHandler(504, &CCommunityService::OnJoinCommunity);
  AddHandler(506, &CCommunityService::OnAskToJoin);
  AddHandler(507, &CCommunityService::OnAnswerJoin);
  AddHandler(508, &CCommunityService::OnInvite);
  AddHandler(509, &CCommunityService::OnAnswerInvitation);
  AddHandler(520, &CCommunityService::OnCreateCommunity);
}

void CCommunityService::SendJoinResult(tagSession& s, int32_t community, const std::string& name, bool joined) {
  auto* rs = new _STRU_COMMUNITY_JOIN_RS;
  rs->byResult = 1;
  rs->nCommunityId = joined ? community : 0;
  rs->strCommunityName = name;
  Send(s, rs);
}

void CCommunityService::OnJoinCommunity(tagSession& s, const _STRU_BASE& record) {
  const auto& rq = static_cast<const _STRU_COMMUNITY_JOIN_RQ&>(record);
  tagCommunityRow c;
  if (!m_store.Community(rq.nCommunityId, c)) return SendJoinResult(s, 0, rq.strCommunityName, false);
  if (m_store.MemberRole(c.id, s.account)) return SendJoinResult(s, c.id, c.name, true);
  tagCommunityPass pass;
  bool allowed = m_store.JoinPolicy(c.id) == 0 ||
                 m_store.FindCommunityPass(c.id, s.account, PASS_APPROVED, 0, pass) ||
                 m_store.FindCommunityPass(c.id, s.account, PASS_INVITED, rq.nNumber, pass);
  SendJoinResult(s, c.id, c.name, allowed && AdmitMember(c, s.account));
}

bool CCommunityService::AdmitMember(const tagCommunityRow& c, int64_t account) {
  std::vector<tagMemberRow> members = m_store.Members(c.id);
  if (members.size() >= kMaxMembers) return false;
  if (!AddMember(c.id, account, ROLE_MEMBER)) {
    NotStored("member " + std::to_string(account) + " of group " + std::to_string(c.id));
    return false;
  }
  const tagAccountRow* joined = m_store.Account(account);
  for (const tagMemberRow& m : members) {
    auto* in = new _STRU_COMMUNITY_MEMBER_IN_RS;
    in->nCommunityId = c.id;
    in->i64MemberId = account;
    in->strNickName = joined ? joined->nickName : std::string();
    in->wFace = uint16_t(joined ? joined->face : 1);
    in->strCommunityName = c.name;
    SendToAccount(m.id, 510, in, false);
  }
  return true;
}

// The request goes to every owner and manager, kept for those off line.
void CCommunityService::OnAskToJoin(tagSession& s, const _STRU_BASE& record) {
  const auto& rq = static_cast<const _STRU_COMMUNITY_JOIN_ASK_RQ&>(record);
  tagCommunityRow c;
  const tagAccountRow* own = m_store.Account(s.account);
  if (!own || rq.strRequest.size() > kMaxText) return;
  if (!m_store.Community(rq.nCommunityId, c)) return SendJoinResult(s, 0, rq.strCommunityName, false);
  if (m_store.MemberRole(c.id, s.account)) return SendJoinResult(s, c.id, c.name, true);
  std::vector<tagMemberRow> members = m_store.Members(c.id);
  if (m_store.JoinPolicy(c.id) == kNobodyJoins || members.size() >= kMaxMembers)
    return SendJoinResult(s, c.id, c.name, false);
  int32_t number = m_store.AddCommunityPass(c.id, s.account, PASS_ASKED, 0);
  if (!number) return;
  for (const tagMemberRow& m : members) {
    if (!IsAdmin(m.role)) continue;
    auto* ask = new _STRU_COMMUNITY_JOIN_ASK_RQ;
    ask->nNumber = number;
    ask->nCommunityId = c.id;
    ask->strCommunityName = c.name;
    ask->i64AdminId = m.id;
    ask->i64UserId = s.account;
    ask->strNickName = own->nickName;
    ask->wFace = uint16_t(own->face);
    ask->strRequest = rq.strRequest;
    SendToAccount(m.id, 506, ask, true);
  }
}

// An owner's or manager's answer to a request that waits; the first answer
// settles it. A yes is a pass: the asker's client joins on it (504).
void CCommunityService::OnAnswerJoin(tagSession& s, const _STRU_BASE& record) {
  const auto& rq = static_cast<const _STRU_COMMUNITY_JOIN_ANSWER_RQ&>(record);
  tagCommunityRow c;
  tagCommunityPass asked;
  if (rq.strAnswer.size() > kMaxText || !m_store.Community(rq.nCommunityId, c) ||
      !IsAdmin(m_store.MemberRole(c.id, s.account)) ||
      !m_store.FindCommunityPass(c.id, rq.i64UserId, PASS_ASKED, rq.nNumber, asked))
    return;
  // The request ends, and a yes takes its place, at once or not at all: a
  // request that still waits may be answered again.
  bool refused = rq.byRefused != 0;
  if (refused ? !m_store.RemoveCommunityPasses(c.id, rq.i64UserId, PASS_ASKED)
              : !m_store.ApproveCommunityRequest(c.id, rq.i64UserId, s.account))
    return NotStored("the answer to " + std::to_string(rq.i64UserId) + "'s request to join group " +
                     std::to_string(c.id));
  auto* answer = new _STRU_COMMUNITY_JOIN_ANSWER_RQ;
  answer->nNumber = asked.number;
  answer->nCommunityId = c.id;
  answer->strCommunityName = c.name;
  answer->i64UserId = rq.i64UserId;
  answer->i64AdminId = s.account;
  answer->byRefused = refused ? 1 : 0;
  answer->strAnswer = rq.strAnswer;
  SendToAccount(rq.i64UserId, 507, answer, true);
}

// A member invites a friend (not black-listed either way) who is not in the
// group yet; the invitation waits for him when he is off line. A demo friend
// (an account without login) accepts at once, as he answers messages.
void CCommunityService::OnInvite(tagSession& s, const _STRU_BASE& record) {
  const auto& rq = static_cast<const _STRU_COMMUNITY_ANSWER_RQ&>(record);
  int64_t invited = rq.i64Value;
  tagCommunityRow c;
  tagFriendRow row;
  const tagAccountRow* own = m_store.Account(s.account);
  const tagAccountRow* friendAccount = m_store.Account(invited);
  if (!own || !friendAccount || invited == s.account || rq.strText.size() > kMaxText ||
      !m_store.Community(rq.nCommunityId, c) || !m_store.MemberRole(c.id, s.account) ||
      m_store.MemberRole(c.id, invited) || !m_store.Friend(s.account, invited, row) ||
      row.group == kBlackListGroupName || IsBlackListed(invited, s.account) ||
      m_store.Members(c.id).size() >= kMaxMembers)
    return;
  if (!friendAccount->canLogIn) return AcceptAsDemo(s, c, *friendAccount);
  int32_t number = m_store.AddCommunityPass(c.id, invited, PASS_INVITED, s.account);
  if (!number) return;
  auto* invitation = new _STRU_COMMUNITY_ANSWER_RQ;
  invitation->nNumber = number;
  invitation->nCommunityId = c.id;
  invitation->strCommunityName = c.name;
  invitation->i64Value = invited;
  invitation->strText = rq.strText;
  invitation->i64UserId = s.account;
  invitation->strNickName = own->nickName;
  SendToAccount(invited, 508, invitation, true);
}

void CCommunityService::AcceptAsDemo(tagSession& s, const tagCommunityRow& c, const tagAccountRow& demo) {
  if (!AdmitMember(c, demo.id)) return;
  auto* answer = new _STRU_COMMUNITY_INVITE_ANSWER_RQ;
  answer->nCommunityId = c.id;
  answer->strCommunityName = c.name;
  answer->i64UserId = demo.id;
  answer->strNickName = demo.nickName;
  answer->wFace = uint16_t(demo.face);
  answer->i64InviterId = s.account;
  Send(s, answer, kDemoAnswerMs);
}

// The invited user's answer reaches the member who invited him; a yes keeps
// the pass for the join that follows, a no ends it.
void CCommunityService::OnAnswerInvitation(tagSession& s, const _STRU_BASE& record) {
  const auto& rq = static_cast<const _STRU_COMMUNITY_INVITE_ANSWER_RQ&>(record);
  tagCommunityRow c;
  tagCommunityPass invitation;
  const tagAccountRow* own = m_store.Account(s.account);
  if (!own || rq.strText.size() > kMaxText || !m_store.Community(rq.nCommunityId, c) ||
      !m_store.FindCommunityPass(c.id, s.account, PASS_INVITED, rq.nNumber, invitation))
    return;
  bool refused = rq.byRefused != 0;
  if (refused && !m_store.RemoveCommunityPasses(c.id, s.account, PASS_INVITED))
    return NotStored("the answer to an invitation into group " + std::to_string(c.id));
  auto* answer = new _STRU_COMMUNITY_INVITE_ANSWER_RQ;
  answer->byRefused = refused ? 1 : 0;
  answer->nNumber = invitation.number;
  answer->nCommunityId = c.id;
  answer->strCommunityName = c.name;
  answer->i64UserId = s.account;
  answer->strNickName = own->nickName;
  answer->wFace = uint16_t(own->face);
  answer->i64InviterId = invitation.by;
  answer->strText = rq.strText;
  SendToAccount(invitation.by, 509, answer, true);
}

// A new group with the user as its owner. The password the creation page
// sends is not kept: who may join a group that asks for verification is
// decided by its owner and managers answering requests.
void CCommunityService::OnCreateCommunity(tagSession& s, const _STRU_BASE& record) {
  const auto& rq = static_cast<const _STRU_CREATE_COMMUNITY_RQ&>(record);
  tagCommunityRow row;
  row.name = rq.strUniqueName.str().empty() ? rq.strName.str() : rq.strUniqueName.str();
  row.intro = rq.strIntroduction;
  tagCommunityKind kind;
  kind.category = rq.wCategory;
  kind.hidden = rq.byHidden != 0;
  bool valid = !row.name.empty() && row.name.size() <= kMaxName && row.intro.size() <= kMaxIntroduction &&
               rq.byJoinPolicy <= kNobodyJoins && rq.wCategory >= kFirstCategory && rq.wCategory <= kLastCategory &&
               m_store.Account(s.account) && m_store.CommunitiesOwnedBy(s.account) < kMaxOwned;
  const int64_t place = Queue().JoinPlace();
  int32_t id = valid ? m_store.CreateCommunity(row, kind, s.account, rq.byJoinPolicy, place) : 0;
  if (id) Queue().Joined(id, s.account, place);
  auto* rs = new _STRU_CREATE_COMMUNITY_RS;
  rs->byResult = id ? 1 : 2;
  rs->nCommunityId = id;
  rs->strCommunityName = row.name;
  Send(s, rs);
}

}  // namespace corvan
