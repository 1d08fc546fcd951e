// Groups: lists, data, members, presence of members and group messages.
#include <algorithm>
#include <ctime>
#include <memory>

#include "CCommunityService.h"
#include "CServiceLogic.h"
#include "ImIdText.h"
#include "WireCodec.h"

namespace corvan {
namespace {

const size_t kMaxChatText = 16 * 1024;
const size_t kMaxPictures = 32;
const size_t kFindPage = 10;    // groups in one answer of the directory
const size_t kFindScan = 5000;  // groups one search looks at
const uint16_t kCategory = 11000;  // a category: the group's data are complete
const int kDemoAnswerMs = 600;
const int kDemoGreetMs = 400;
#define TXT_WELCOME "\xBB\xB6\xD3\xAD "  // "欢迎 "
#define TXT_TO " \xC0\xB4\xB5\xBD"      // " 来到"
#define TXT_SERVICE "\xCF\xB5\xCD\xB3\xCF\xFB\xCF\xA2"  // "系统消息"
// "更早的群消息未能保留"
#define TXT_OLDER_NOT_KEPT "\xB8\xFC\xD4\xE7\xB5\xC4\xC8\xBA\xCF\xFB\xCF\xA2\xCE\xB4\xC4\xDC\xB1\xA3\xC1\xF4"

int32_t Now() { return int32_t(time(nullptr)); }

}  // namespace

void CCommunityService::Register() {
  AddHandler(1250, &CCommunityService::OnCommunityList);
  AddHandler(1252, &CCommunityService::OnCommunityData);
  AddHandler(1254, &CCommunityService::OnCommunityMembers);
  AddHandler(1256, &CCommunityService::OnCommunityState);
  AddHandler(1262, &CCommunityService::OnCommunityChat);
  AddHandler(531, &CCommunityService::OnSetRecvMode);
  AddHandler(516, &CCommunityService::OnRemoveMember);
  AddHandler(537, &CCommunityService::OnMemberCard);
  AddHandler(500, &CCommunityService::OnFindCommunities);
  AddHandler(523, &CCommunityService::OnUserCommunities);
  RegisterCommunityAdminHandlers();
  RegisterCommunityJoinHandlers();
}

void CCommunityService::OnCommunityList(tagSession& s, const _STRU_BASE&) {
  auto* rs = new _STRU_COMMUNITY_LIST_RS;
  for (const tagCommunityRow& c : m_store.CommunitiesOf(s.account)) {
    auto* item = new _STRU_COMMUNITY_LIST_ITEM;
    item->nCommunityId = c.id;
    item->strName = c.name;
    rs->lstCommunities.Add(item);
  }
  Send(s, rs);
}

// Only members see a group's data, members and their presence.
void CCommunityService::OnCommunityData(tagSession& s, const _STRU_BASE& record) {
  SendCommunityData(s, static_cast<const _STRU_COMMUNITY_DATA_RQ&>(record).nCommunityId);
}

// The group's data as the session's member sees them: with his own receive
// mode, message setting, filter and the members he follows.
void CCommunityService::SendCommunityData(tagSession& s, int32_t id) {
  tagCommunityRow c;
  if (!m_store.MemberRole(id, s.account) || !m_store.Community(id, c)) return;
  auto* rs = new _STRU_COMMUNITY_DATA_RS;
  rs->nCommunityId = c.id;
  rs->strName = c.name;
  // A category marks the data complete; the client then asks for the members.
  uint16_t category = m_store.CommunityKind(id).category;
  rs->wClass = category ? category : kCategory;
  rs->byValue1 = m_store.JoinPolicy(id);
  tagMemberSettings own = m_store.MemberSettings(id, s.account);
  rs->wRecvMode = own.recvMode;
  rs->byMessageSetting = own.messageSetting;
  rs->wValue2 = own.filter;
  for (int64_t followed : own.followed) rs->lstIds2.Add(followed);
  rs->strIntroduction = c.intro;
  rs->strBulletin = c.bulletin;
  std::vector<tagMemberRow> members = m_store.Members(id);
  for (const tagMemberRow& m : members)
    if (m.role == ROLE_OWNER) rs->i64Owner = m.id;
  if (rs->i64Owner) rs->lstManagers.Add(rs->i64Owner);
  for (const tagMemberRow& m : members)
    if (m.role == ROLE_MANAGER) rs->lstManagers.Add(m.id);
  Send(s, rs);
}

void CCommunityService::OnCommunityMembers(tagSession& s, const _STRU_BASE& record) {
  int32_t id = static_cast<const _STRU_COMMUNITY_MEMBERS_RQ&>(record).nCommunityId;
  if (!m_store.MemberRole(id, s.account)) return;
  std::vector<tagMemberRow> members = m_store.Members(id);
  auto* rs = new _STRU_COMMUNITY_MEMBERS_RS;
  rs->nCommunityId = id;
  rs->wTotal = uint16_t(members.size() > 0xFFFF ? 0xFFFF : members.size());
  for (const tagMemberRow& m : members) {
    const tagAccountRow* a = m_store.Account(m.id);
    auto* item = new _STRU_COMMUNITY_MEMBER_ITEM;
    item->i64UserId = m.id;
    item->strNickName = a ? a->nickName : ImIdText(m.id);
    item->wFace = uint16_t(a ? a->face : 1);
    item->byRole = uint8_t(m.role);
    item->strText[0] = m_store.MemberCard(id, m.id);
    rs->lstMembers.Add(item);
  }
  Send(s, rs);
}

void CCommunityService::OnCommunityState(tagSession& s, const _STRU_BASE& record) {
  int32_t id = static_cast<const _STRU_COMMUNITY_STATE_RQ&>(record).nCommunityId;
  if (!m_store.MemberRole(id, s.account)) return;
  auto* rs = new _STRU_STATUS_LIST_RS;
  rs->nCommand = 1257;
  rs->nCommunityId = id;
  for (const tagMemberRow& m : m_store.Members(id)) {
    auto* item = new _STRU_STATUS_ITEM;
    item->i64UserId = m.id;
    item->byStatus = m.id == s.account ? s.presence : PresenceFor(s.account, m.id);
    rs->lstStatus.Add(item);
  }
  Send(s, rs);
}

// A member's message is kept once, in the group's history, for every other
// member: handed over at once to those on line, read by the others from
// their place when they log in. It takes nothing of their inboxes.
void CCommunityService::OnCommunityChat(tagSession& s, const _STRU_BASE& record) {
  const auto& cm = static_cast<const _STRU_CMM_CHAT_CM&>(record);
  const tagAccountRow* own = m_store.Account(s.account);
  if (!own || !m_store.MemberRole(cm.nCommunityId, s.account) || cm.oChat.strText.size() > kMaxChatText ||
      cm.oChat.lstPictures.size() > kMaxPictures) {
    Refuse(RECEIPT_REFUSED);
    return;
  }
  std::unique_ptr<_STRU_BASE> copy(CloneRecord(1262, &cm));
  auto* out = dynamic_cast<_STRU_CMM_CHAT_CM*>(copy.get());
  if (!out) return;
  out->i64UserId = s.account;
  out->oChat.i64UserId = s.account;
  out->oChat.strNickName = own->nickName;
  out->oChat.nFace = own->face;
  out->oChat.nStatus = s.shown;
  out->oChat.nTime = Now();
  out->oChat.nReserved = 0;
  std::string wire;
  if (!EncodeRecord(1262, out, wire) || !KeepPost(cm.nCommunityId, std::move(wire), s.account)) return;
  AnswerInGroupAsDemos(s, *out);
}

std::string CCommunityService::GapNotice(int32_t community) {
  _STRU_CMM_CHAT_CM notice;
  notice.nCommunityId = community;
  notice.oChat.strNickName = TXT_SERVICE;
  notice.oChat.nFace = 1;
  notice.oChat.nTime = Now();
  notice.oChat.strText = TXT_OLDER_NOT_KEPT;
  std::string wire;
  EncodeRecord(1262, &notice, wire);
  return wire;
}

void CCommunityService::AnswerInGroupAsDemos(tagSession& s, const _STRU_CMM_CHAT_CM& said) {
  tagCommunityRow c;
  const tagAccountRow* own = m_store.Account(s.account);
  if (!own || !m_store.Community(said.nCommunityId, c)) return;
  const tagAccountRow *answerer = nullptr, *greeter = nullptr;
  for (const tagMemberRow& m : m_store.Members(said.nCommunityId)) {
    const tagAccountRow* a = m_store.Account(m.id);
    if (!a || a->canLogIn) continue;
    if (!a->answer.empty()) {
      if (!answerer) answerer = a;
    } else if (!greeter && a->status != 0) {
      greeter = a;
    }
  }
  int delay = kDemoAnswerMs;
  if (greeter && s.greeted.insert(said.nCommunityId).second) {
    SendAsGroupDemo(*greeter, said, std::string(TXT_WELCOME) + own->nickName + TXT_TO + c.name + "!", delay);
    delay += kDemoGreetMs;
  }
  if (answerer) SendAsGroupDemo(*answerer, said, answerer->answer + said.oChat.strText.str(), delay);
}

// A demo member's message is a post of the group as any member's is (the
// member's post paid for it); members on line see it a little later.
void CCommunityService::SendAsGroupDemo(const tagAccountRow& demo, const _STRU_CMM_CHAT_CM& like,
                                        const std::string& text, int delayMs) {
  std::unique_ptr<_STRU_BASE> copy(CloneRecord(1262, &like));
  auto* out = dynamic_cast<_STRU_CMM_CHAT_CM*>(copy.get());
  if (!out) return;
  out->i64UserId = demo.id;
  out->oChat.i64UserId = demo.id;
  out->oChat.strNickName = demo.nickName;
  out->oChat.nFace = demo.face;
  out->oChat.nStatus = ShownPresence(demo.id);
  out->oChat.nTime = Now();
  out->oChat.nReserved = 0;
  out->oChat.strText = text;
  out->oChat.lstPictures.Clear();
  std::string wire;
  if (EncodeRecord(1262, out, wire)) KeepPost(like.nCommunityId, std::move(wire), demo.id, true, delayMs);
}

void CCommunityService::OnSetRecvMode(tagSession& s, const _STRU_BASE& record) {
  const auto& rq = static_cast<const _STRU_COMMUNITY_SET_RQ&>(record);
  if (rq.wRecvMode > 3 || !m_store.MemberRole(rq.nCommunityId, s.account)) return;
  // The request has no answer of its own: only its receipt tells a failure.
  if (!m_store.SetRecvMode(rq.nCommunityId, s.account, rq.wRecvMode))
    NotStored("the receive mode of group " + std::to_string(rq.nCommunityId));
}

// Removing a member: the owner removes anybody but himself, a manager only
// plain members. The remover hears 517 with the result; the members left
// and the removed member hear 511.
void CCommunityService::OnRemoveMember(tagSession& s, const _STRU_BASE& record) {
  const auto& rq = static_cast<const _STRU_COMMUNITY_REQUEST_RQ&>(record);
  int32_t id = rq.nValue1;
  int64_t member = int64_t((uint64_t(uint32_t(rq.nValue3)) << 32) | uint32_t(rq.nValue2));
  int mine = m_store.MemberRole(id, s.account), theirs = m_store.MemberRole(id, member);
  bool allowed = theirs != 0 && member != s.account &&
                 (mine == ROLE_OWNER || (mine == ROLE_MANAGER && theirs == ROLE_MEMBER));
  bool removed = allowed && RemoveMember(id, member);
  auto* result = new _STRU_COMMUNITY_RESULT_RS;
  result->nCommand = 517;
  result->nCommunityId = id;
  result->i64MemberId = member;
  result->byResult = removed ? 1 : 2;
  Send(s, result);  // the outbox owns it now
  if (!removed) return;
  auto gone = [&]() {
    auto* out = new _STRU_COMMUNITY_MEMBER_OUT_RS;
    out->nCommunityId = id;
    out->i64MemberId = member;
    return out;
  };
  for (const tagMemberRow& m : m_store.Members(id))
    if (m.id != s.account) SendToAccount(m.id, 511, gone(), false);
  SendToAccount(member, 511, gone(), true);
}

// A member's card goes to another member of the same group (who has not
// black-listed the sender), from the session's own account.
void CCommunityService::OnMemberCard(tagSession& s, const _STRU_BASE& record) {
  const auto& rq = static_cast<const _STRU_COMMUNITY_NOTIFY_RQ&>(record);
  if (rq.i64MemberId == s.account || !m_store.MemberRole(rq.nCommunityId, s.account) ||
      !m_store.MemberRole(rq.nCommunityId, rq.i64MemberId) || IsBlackListed(rq.i64MemberId, s.account))
    return;
  auto* out = new _STRU_COMMUNITY_NOTIFY_RQ;
  out->i64UserId = s.account;
  out->i64MemberId = rq.i64MemberId;
  out->nCommunityId = rq.nCommunityId;
  for (int i = 0; i < 5; ++i) out->strCard[i] = rq.strCard[i];
  SendToAccount(rq.i64MemberId, 537, out, false);
}

// The group directory: one group by number, or by condition the groups of
// the category (groups without one are in every category) that are not
// hidden and whose name or introduction holds the keyword, or that have a
// member on line. A new search (position 0) sets the criteria, a
// continuation goes on with them; the answer's position is where the next
// page starts.
void CCommunityService::OnFindCommunities(tagSession& s, const _STRU_BASE& record) {
  const auto& rq = static_cast<const _STRU_FIND_COMMUNITY_RQ&>(record);
  auto& q = s.groupSearch;
  if (rq.wPosition == 0) {
    q.flags = rq.byFlags;
    q.id = rq.nCommunityId;
    q.category = rq.wCategory;
    q.keyword = rq.strKeyword.str();
  }
  std::vector<tagCommunityRow> matches;
  if (q.flags & _STRU_FIND_COMMUNITY_RQ::FLAG_EXACT) {
    tagCommunityRow c;
    if (m_store.Community(q.id, c)) matches.push_back(c);
  } else {
    bool online = (q.flags & _STRU_FIND_COMMUNITY_RQ::FLAG_ONLINE) != 0;
    int32_t last = 0;
    for (size_t scanned = 0; scanned < kFindScan && matches.size() < 255;) {
      std::vector<tagCommunityRow> rows = m_store.CommunitiesAfter(last, 500);
      if (rows.empty()) break;
      for (const tagCommunityRow& c : rows) {
        last = c.id;
        tagCommunityKind kind = m_store.CommunityKind(c.id);
        if (matches.size() >= 255 || kind.hidden || (kind.category && kind.category != q.category)) continue;
        if (online ? !HasMemberOnLine(c.id)
                   : !q.keyword.empty() && c.name.find(q.keyword) == std::string::npos &&
                         c.intro.find(q.keyword) == std::string::npos)
          continue;
        matches.push_back(c);
      }
      scanned += rows.size();
    }
  }
  auto* rs = new _STRU_FIND_COMMUNITY_RS;
  size_t first = std::min<size_t>(rq.wPosition, matches.size());
  rs->wPosition = uint16_t(std::min(matches.size(), first + kFindPage));
  rs->byTotal = uint8_t(matches.size());
  rs->byFlags = q.flags;
  for (size_t i = first; i < rs->wPosition; ++i) rs->lstCommunities.Add(FoundCommunity(matches[i]));
  rs->byResult = rs->lstCommunities.empty() ? 2 : 0;
  Send(s, rs);
}

// A group as searches and a user's group list show it: size, owner, first
// manager and join policy.
_STRU_FIND_COMMUNITY_INFO* CCommunityService::FoundCommunity(const tagCommunityRow& c) {
  std::vector<tagMemberRow> members = m_store.Members(c.id);
  auto* item = new _STRU_FIND_COMMUNITY_INFO;
  item->nCommunityId = c.id;
  item->strName = c.name;
  item->wMembers = uint16_t(members.size() > 0xFFFF ? 0xFFFF : members.size());
  item->byJoinPolicy = m_store.JoinPolicy(c.id);  // the client joins, asks or refuses by it
  for (const tagMemberRow& m : members) {
    const tagAccountRow* a = m_store.Account(m.id);
    if (m.role == ROLE_OWNER) {
      item->i64CreatorId = m.id;
      item->strCreatorNick = a ? a->nickName : ImIdText(m.id);
    }
    if (m.role >= ROLE_MANAGER && !item->i64AdminId) {
      item->i64AdminId = m.id;
      item->strAdminNick = a ? a->nickName : ImIdText(m.id);
    }
  }
  return item;
}

// The groups a user belongs to, as the asker may see them: a hidden group
// only when the asker is a member too (so a user asking about himself sees
// all of his). An unknown user gets result 2 and no groups; otherwise the
// result is 1, with an empty list for a user in no group.
void CCommunityService::OnUserCommunities(tagSession& s, const _STRU_BASE& record) {
  int64_t user = static_cast<const _STRU_USER_COMMUNITY_RQ&>(record).i64UserId;
  auto* rs = new _STRU_FIND_USER_COMMUNITY_RS;
  rs->i64UserId = user;
  rs->byResult = m_store.Account(user) ? 1 : 2;
  if (rs->byResult == 1)
    for (const tagCommunityRow& c : m_store.CommunitiesOf(user))
      if (!m_store.CommunityKind(c.id).hidden || m_store.MemberRole(c.id, s.account))
        rs->lstCommunities.Add(FoundCommunity(c));
  Send(s, rs);
}

bool CCommunityService::HasMemberOnLine(int32_t community) {
  for (const tagMemberRow& m : m_store.Members(community))
    if (ShownPresence(m.id) != 0) return true;
  return false;
}

}  // namespace corvan
