// Details, signatures, friend groups and friends, friend requests.
#include <algorithm>
#include <memory>

#include "CServiceLogic.h"
#include "ImIdText.h"
#include "Scrivel.h"

namespace corvan {
namespace {

const size_t kMaxGroupName = 40;     // 20 GBK characters
const size_t kMaxRemark = 40;
const size_t kMaxSignature = 200;
const size_t kMaxRequestText = 200;
const size_t kMaxFriendGroups = 50;
const size_t kMaxListedUsers = 1000;  // ids one request may name
const size_t kFindPage = 20;          // users in one answer of the directory
const size_t kFindScan = 5000;        // accounts one search looks at

bool IsFixedGroup(const std::string& name) {
  return name == kFriendsGroupName || name == kStrangersGroupName || name == kBlackListGroupName;
}

// A user-made group name: not empty, not too long, not a fixed group's.
bool IsOwnGroupName(const std::string& name) {
  return !name.empty() && name.size() <= kMaxGroupName && !IsFixedGroup(name);
}

_STRU_FRIEND_CHANGE_RS* FriendChange(uint8_t result, int64_t id, uint8_t operation, const std::string& text) {
  auto* rs = new _STRU_FRIEND_CHANGE_RS;
  rs->byResult = result;
  rs->i64UserId = id;
  rs->byOperation = operation;
  rs->strText = text;
  return rs;
}

// Profiles of the demo accounts, so that a friend's profile block (level,
// age, interests) has something to show.
struct tagDemoProfile {
  int64_t id;
  uint8_t sex;
  uint16_t year;
  uint8_t month, day;
  int32_t interests, onlineMinutes;
};
const tagDemoProfile kDemoProfiles[] = {
    {10001, 1, 1990, 5, 12, 0x2409, 12000},  // level 5
    {10002, 0, 1996, 8, 20, 0x6109, 5400},   // 回声: level 3
    {10003, 0, 1993, 3, 3, 0x0882, 3000},
    {10004, 1, 1975, 11, 30, 0x8800, 60000},
    {10005, 1, 1999, 1, 9, 0x0410, 1200},
};

}  // namespace

void CServiceLogic::RegisterContactHandlers() {
  AddHandler(650, &CServiceLogic::OnFriendDetails);
  AddHandler(1210, &CServiceLogic::OnUserInfo);
  AddHandler(655, &CServiceLogic::OnUserStatus);
  AddHandler(602, &CServiceLogic::OnSignatures);
  AddHandler(600, &CServiceLogic::OnSetSignature);
  AddHandler(604, &CServiceLogic::OnAnnounceSignature);
  AddHandler(1206, &CServiceLogic::OnFriendGroup);
  AddHandler(1209, &CServiceLogic::OnFriendChange);
  AddHandler(1211, &CServiceLogic::OnAddFriend);
  AddHandler(1212, &CServiceLogic::OnAddFriendAnswer);
  AddHandler(1208, &CServiceLogic::OnFindUsers);
}

bool CServiceLogic::IsBlackListed(int64_t owner, int64_t other) { return m_store.IsBlackListed(owner, other); }

_STRU_USER_DETAIL_RS* CServiceLogic::Details(int64_t id) {
  const tagAccountRow* a = m_store.Account(id);
  if (!a) return nullptr;
  auto* rs = new _STRU_USER_DETAIL_RS;
  rs->nResult = 1;
  rs->i64UserId = id;
  rs->strNickName = a->nickName;
  rs->wFace = uint16_t(a->face);
  rs->strProvince = "1";
  rs->strCity = "1";
  rs->strArea = "1";
  rs->strSignature = a->signature;
  for (const tagDemoProfile& p : kDemoProfiles)
    if (p.id == id) {
      rs->bySex = p.sex;
      rs->wYear = p.year;
      rs->byMonth = p.month;
      rs->byDay = p.day;
      rs->nInterests = p.interests;
      rs->nOnlineMinutes = p.onlineMinutes;
    }
  AddProfile(*rs);
  return rs;
}

void CServiceLogic::OnFriendDetails(tagSession& s, const _STRU_BASE& record) {
  size_t n = 0;
  for (int64_t id : static_cast<const _STRU_FRIEND_DETAILS_RQ&>(record).lstUsers) {
    if (++n > kMaxListedUsers) break;
    if (_STRU_USER_DETAIL_RS* rs = Details(id)) Send(s, rs);
  }
}

void CServiceLogic::OnUserInfo(tagSession& s, const _STRU_BASE& record) {
  if (_STRU_USER_DETAIL_RS* rs = Details(static_cast<const _STRU_USER_INFO_RQ&>(record).i64UserId)) Send(s, rs);
}

void CServiceLogic::OnUserStatus(tagSession& s, const _STRU_BASE& record) {
  int64_t id = static_cast<const _STRU_USER_QUERY_RQ&>(record).i64UserId;
  if (!m_store.Account(id)) return;
  auto* rs = new _STRU_USER_STATUS_RS;
  rs->i64UserId = id;
  rs->byStatus = id == s.account ? s.presence : PresenceFor(s.account, id);
  Send(s, rs);
}

void CServiceLogic::OnSignatures(tagSession& s, const _STRU_BASE&) {
  const tagAccountRow* own = m_store.Account(s.account);
  if (!own) return;
  auto* mine = new _STRU_SIGNATURE_RS;
  mine->i64UserId = s.account;
  mine->strSignature = own->signature;
  Send(s, mine);
  for (const tagFriendRow& f : m_store.Friends(s.account)) {
    const tagAccountRow* a = m_store.Account(f.id);
    if (!a || a->signature.empty() || f.group == kBlackListGroupName || IsBlackListed(f.id, s.account)) continue;
    auto* rs = new _STRU_SIGNATURE_RS;
    rs->nCommand = 605;
    rs->i64UserId = a->id;
    rs->strSignature = a->signature;
    Send(s, rs);
  }
}

void CServiceLogic::OnSetSignature(tagSession& s, const _STRU_BASE& record) {
  const std::string& text = static_cast<const _STRU_SIGNATURE_RQ&>(record).strSignature;
  bool ok = text.size() <= kMaxSignature && m_store.SetSignature(s.account, text);
  auto* rs = new _STRU_SIGNATURE_RS;
  rs->nCommand = 601;
  rs->byResult = ok ? 1 : 2;
  rs->i64UserId = s.account;
  const tagAccountRow* own = m_store.Account(s.account);
  rs->strSignature = own ? own->signature : std::string();
  Send(s, rs);
}

// The signature the store holds goes to the named users who are on line and
// keep the sender as a friend; the record's own text is not trusted.
void CServiceLogic::OnAnnounceSignature(tagSession& s, const _STRU_BASE& record) {
  const tagAccountRow* own = m_store.Account(s.account);
  if (!own) return;
  size_t n = 0;
  for (int64_t id : static_cast<const _STRU_SIGNATURE_NOTIFY_RQ&>(record).lstUsers) {
    if (++n > kMaxListedUsers) break;
    tagSession* to = id == s.account ? nullptr : SessionOfAccount(id);
    tagFriendRow row;
    if (!to || !m_store.Friend(id, s.account, row) || row.group == kBlackListGroupName) continue;
    auto* rs = new _STRU_SIGNATURE_RS;
    rs->nCommand = 605;
    rs->i64UserId = s.account;
    rs->strSignature = own->signature;
    Send(*to, rs);
  }
}

void CServiceLogic::OnFriendGroup(tagSession& s, const _STRU_BASE& record) {
  const auto& rq = static_cast<const _STRU_FRIEND_GROUP_OP_RQ&>(record);
  const std::string& name = rq.strName;
  bool allowed = false, stored = false;
  switch (rq.byOperation) {
    case 1:
      allowed = IsOwnGroupName(name) && !m_store.HasFriendGroup(s.account, name) &&
                m_store.FriendGroups(s.account).size() < kMaxFriendGroups;
      stored = allowed && m_store.AddFriendGroup(s.account, name);
      break;
    case 2:  // its friends move to "我的好友"
      allowed = IsOwnGroupName(name) && m_store.HasFriendGroup(s.account, name);
      stored = allowed && m_store.DeleteFriendGroup(s.account, name, kFriendsGroupName);
      break;
    case 7:
      allowed = IsOwnGroupName(name) && IsOwnGroupName(rq.strOldName) &&
                m_store.HasFriendGroup(s.account, rq.strOldName) && !m_store.HasFriendGroup(s.account, name);
      stored = allowed && m_store.RenameFriendGroup(s.account, rq.strOldName, name);
      break;
    default:
      break;
  }
  // The answer has one failure, 2, for a refused name and a store that
  // failed alike (the client takes any other value as done); the log and
  // the receipt tell them apart.
  if (allowed && !stored)
    NotStored("friend group change " + std::to_string(int(rq.byOperation)));
  else if (!allowed)
    WriteLog(LOG_INFO, "service", "account %lld: friend group change %d refused (name not allowed or in use)",
             static_cast<long long>(s.account), int(rq.byOperation));
  auto* rs = new _STRU_FRIEND_GROUP_CHANGE_RS;
  rs->byResult = stored ? 1 : 2;
  rs->byOperation = rq.byOperation;
  rs->strName = name;
  Send(s, rs);
}

void CServiceLogic::OnFriendChange(tagSession& s, const _STRU_BASE& record) {
  const auto& rq = static_cast<const _STRU_FRIEND_GROUP_RQ&>(record);
  int64_t other = rq.i64UserId;
  tagFriendRow row;
  bool isFriend = m_store.Friend(s.account, other, row);
  // A target group is "我的好友" (also when empty) or one of the user's own.
  std::string group = rq.strGroup.empty() ? std::string(kFriendsGroupName) : rq.strGroup.str();
  bool groupExists = group == kFriendsGroupName || (IsOwnGroupName(group) && m_store.HasFriendGroup(s.account, group));
  bool ok = false;
  std::string text = group;
  switch (rq.byOperation) {
    case 4:
    case 21: {
      // Adding somebody needs his consent: he asked the user, or keeps the
      // user as a friend himself. Having black-listed him is no consent.
      tagFriendRow back;
      bool consent = (isFriend && row.group != kBlackListGroupName) || m_store.TakeFriendRequest(other, s.account) ||
                     (m_store.Friend(other, s.account, back) && back.group != kBlackListGroupName);
      if (other != s.account && m_store.Account(other) && consent && groupExists) {
        row.id = other;
        row.group = group;
        ok = m_store.SetFriend(s.account, row);
      }
      break;
    }
    case 5:
      ok = isFriend && m_store.DeleteFriend(s.account, other);
      break;
    case 9:
      if (isFriend && groupExists && row.group != kBlackListGroupName) {
        row.group = group;
        ok = m_store.SetFriend(s.account, row);
      }
      break;
    case 10:
    case 11:
      if (other != s.account && m_store.Account(other) && (rq.byOperation == 10) != isFriend) {
        row.id = other;
        row.group = kBlackListGroupName;
        text = kBlackListGroupName;
        ok = m_store.SetFriend(s.account, row);
      }
      break;
    case 15:
      text = rq.strText;
      if (isFriend && text.size() <= kMaxRemark) {
        row.remark = text;
        ok = m_store.SetFriend(s.account, row);
      }
      break;
    default:
      break;
  }
  Send(s, FriendChange(ok ? 1 : 2, other, rq.byOperation, text));
  // A user moved into the black list no longer sees the user's presence,
  // as a friend nor in a group they share.
  if (ok && (rq.byOperation == 10 || rq.byOperation == 11)) {
    if (tagSession* blocked = SessionOfAccount(other)) {
      tagFriendRow theirs;
      if (m_store.Friend(other, s.account, theirs) && theirs.group != kBlackListGroupName)
        Send(*blocked, PresenceNotice(s.account, 0));
      for (const tagCommunityRow& c : m_store.CommunitiesOf(s.account))
        if (m_store.MemberRole(c.id, other)) Send(*blocked, PresenceNotice(s.account, 0, c.id));
    }
  }
}

void CServiceLogic::OnAddFriend(tagSession& s, const _STRU_BASE& record) {
  const auto& rq = static_cast<const _STRU_ADD_FRIEND_RQ&>(record);
  int64_t asked = rq.i64UserId;
  const tagAccountRow* other = m_store.Account(asked);
  const tagAccountRow* own = m_store.Account(s.account);
  tagFriendRow row;
  if (!other || !own || asked == s.account || rq.strText.size() > kMaxRequestText) return;
  if (IsBlackListed(asked, s.account)) return;  // refused without telling
  if (m_store.Friend(s.account, asked, row) && row.group != kBlackListGroupName) return;
  if (!other->canLogIn) {
    // A demo account accepts at once.
    row.id = asked;
    row.group = kFriendsGroupName;
    row.remark.clear();
    if (!m_store.SetFriend(s.account, row)) return;
    auto* answer = new _STRU_ADD_FRIEND_ANSWER_RQ;
    answer->byAnswer = 1;
    answer->i64UserId = asked;
    answer->i64OwnId = s.account;
    answer->strNickName = other->nickName;
    answer->wFace = uint16_t(other->face);
    Send(s, answer);
    Send(s, FriendChange(1, asked, 4, kFriendsGroupName));
    return;
  }
  // A request not kept could never be answered: it does not go.
  if (!m_store.AddFriendRequest(s.account, asked)) return NotStored("a friend request to " + std::to_string(asked));
  // The asked user sees the asking one: ids from his side, name and face from the store.
  auto* notice = new _STRU_ADD_FRIEND_RQ;
  notice->i64UserId = s.account;
  notice->strText = rq.strText;
  notice->i64OwnId = asked;
  notice->strNickName = own->nickName;
  notice->wFace = uint16_t(own->face);
  SendToAccount(asked, 1211, notice, true);
}

void CServiceLogic::OnAddFriendAnswer(tagSession& s, const _STRU_BASE& record) {
  const auto& rq = static_cast<const _STRU_ADD_FRIEND_ANSWER_RQ&>(record);
  int64_t asker = rq.i64UserId;
  const tagAccountRow* own = m_store.Account(s.account);
  // Only a request that was made can be answered.
  if (!own || rq.byAnswer > 2 || rq.strText.size() > kMaxRequestText || !m_store.TakeFriendRequest(asker, s.account))
    return;
  auto* notice = new _STRU_ADD_FRIEND_ANSWER_RQ;
  notice->byAnswer = rq.byAnswer;
  notice->i64UserId = s.account;
  notice->i64OwnId = asker;
  notice->strNickName = own->nickName;
  notice->wFace = uint16_t(own->face);
  notice->strText = rq.strText;
  SendToAccount(asker, 1212, notice, true);
  if (rq.byAnswer == 2) return;
  tagFriendRow row;
  row.id = s.account;
  row.group = kFriendsGroupName;
  if (m_store.SetFriend(asker, row)) SendToAccount(asker, 1322, FriendChange(1, s.account, 4, kFriendsGroupName), true);
  if (rq.byAnswer == 0 && !m_store.Friend(s.account, asker, row)) {
    row.id = asker;
    row.group = kFriendsGroupName;
    if (m_store.SetFriend(s.account, row)) Send(s, FriendChange(1, asker, 4, kFriendsGroupName));
  }
  // The asker, now a watcher, learns the user's presence.
  if (tagSession* a = SessionOfAccount(asker)) Send(*a, PresenceNotice(s.account, IsBlackListed(s.account, asker) ? 0 : s.shown));
}

// The directory: users on line (kind 0), one user by number or nickname
// (kind 1), or users whose nickname holds the text (kind 2), a page at a
// time after the last id of the page before.
void CServiceLogic::OnFindUsers(tagSession& s, const _STRU_BASE& record) {
  const auto& rq = static_cast<const _STRU_FIND_USER_RQ&>(record);
  const std::string& name = rq.strNickName;
  std::vector<int64_t> found;
  if (rq.byKind == 0) {
    for (const auto& a : m_byAccount)
      if (a.first > rq.i64LastId && a.first != s.account && PresenceFor(s.account, a.first) != 0)
        found.push_back(a.first);
    std::sort(found.begin(), found.end());
  } else if (rq.byKind == 1 && rq.i64UserId > 0) {
    if (m_store.Account(rq.i64UserId)) found.push_back(rq.i64UserId);
  } else if (!name.empty() || rq.byKind != 1) {
    int64_t last = rq.i64LastId;
    for (size_t scanned = 0; scanned < kFindScan && found.size() < kFindPage;) {
      std::vector<int64_t> ids = m_store.AccountsAfter(last, 500);
      if (ids.empty()) break;
      for (int64_t id : ids) {
        const tagAccountRow* a = m_store.Account(id);
        bool match = a && (rq.byKind == 1 ? a->nickName == name : a->nickName.find(name) != std::string::npos);
        if (match && id != s.account && found.size() < kFindPage) found.push_back(id);
        last = id;
      }
      scanned += ids.size();
    }
  }
  if (found.size() > kFindPage) found.resize(kFindPage);
  auto* rs = new _STRU_FIND_USER_RS;
  for (int64_t id : found) {
    const tagAccountRow* a = m_store.Account(id);
    if (!a) continue;
    auto* item = new _STRU_FIND_USER_INFO;
    item->i64UserId = id;
    item->strNickName = a->nickName;
    item->wFace = uint16_t(a->face);
    item->byStatus = PresenceFor(s.account, id);
    rs->lstUsers.Add(item);
    rs->i64LastId = id;
  }
  rs->byResult = rs->lstUsers.empty() ? 2 : 0;
  rs->nCount = int32_t(rs->lstUsers.size());
  Send(s, rs);
}

}  // namespace corvan
