// Sessions, the login notices and presence.
#include <ctime>
#include <iterator>

#include "CServiceLogic.h"
#include "ImIdText.h"
#include "SecureRandom.h"
#include "WireCodec.h"

namespace corvan {
namespace {

// Seconds since the epoch, cut to 32 bits.
int32_t Now() { return int32_t(time(nullptr)); }

// A random login key, or the current time when no secure random bytes can be had; the top bit is
// cleared so the signed value is never negative, e.g. 0xFFFFFFFF becomes 0x7FFFFFFF.
int32_t LoginKey() {
  uint32_t key = 0;
  if (!FillSecureRandom(&key, sizeof key)) key = uint32_t(Now());
  return int32_t(key & 0x7FFFFFFF);
}

}  // namespace

void CServiceLogic::RegisterLoginHandlers() {
  AddHandler(1202, &CServiceLogic::OnSetStatus);
  AddHandler(658, &CServiceLogic::OnSystemMessage);
}

void CServiceLogic::OpenSession(SessionId session, int64_t account, uint8_t loginStatus) {
  // Counted before anything is stored, so LogStoreFailure reports only what failed during this
  // login.
  uint64_t failures = StoreFailures();
  auto old = m_byAccount.find(account);
  if (old != m_byAccount.end() && old->second != session) {
    // The account logged in elsewhere: the older client is told and let go
    // without an off-line announcement, since the account stays on line.
    SessionId gone = old->second;
    auto* code = new _STRU_STATUS_CODE_RS;
    code->nCode = 1404;
    m_outbox.Deliver(gone, code, 0);
    // The old session leaves every table right after its 1404 notice is queued, so nothing more is
    // routed to it.
    m_sessions.erase(gone);
    m_delivery.Close(gone);
    m_byAccount.erase(old);
    m_outbox.EndSession(gone);
  }
  auto same = m_sessions.find(session);
  // A session id that already belongs to another account is closed first, so that account goes off
  // line in the usual way.
  if (same != m_sessions.end() && same->second.account != account) CloseSession(session);

  tagSession& s = m_sessions[session];
  // The presence watchers last saw: kept from this session when it is a re-login of the same
  // account, otherwise what ShownPresence gives. AnnouncePresence compares against it, so a hidden
  // login (shown 0 before and after) announces nothing.
  uint8_t shownBefore = s.account == account ? s.shown : ShownPresence(account);
  s.id = session;
  s.account = account;
  // Login status 1 logs in hidden; any other value logs in with presence 2.
  s.presence = loginStatus == 1 ? 1 : 2;
  s.shown = shownBefore;
  m_byAccount[account] = session;
  // The login answer, lists and statuses go out before delivery opens, so they come ahead of any
  // waiting records.
  SendLoginNotices(s, loginStatus);
  // What waits for the account goes out from the oldest, a window at a time.
  m_delivery.Open(session, account);
  AnnouncePresence(s);
  LogStoreFailure(account, "login", 0, failures);
  Finish();
}

void CServiceLogic::CloseSession(SessionId session) {
  auto it = m_sessions.find(session);
  if (it == m_sessions.end()) return;
  uint64_t failures = StoreFailures();
  // A copy, because the entry is erased before it is used.
  tagSession s = it->second;
  m_sessions.erase(it);
  m_delivery.Close(session);
  auto a = m_byAccount.find(s.account);
  // Only when the account still points at this session; a session replaced by a newer login leaves
  // the account and its calls alone.
  if (a != m_byAccount.end() && a->second == session) {
    m_byAccount.erase(a);
    m_calls.EndCallsOf(s.account);
  }
  // Off line: announced unless watchers already saw 0.
  s.presence = 0;
  AnnouncePresence(s);
  LogStoreFailure(s.account, "logout", 0, failures);
  Finish();
}

void CServiceLogic::SendLoginNotices(tagSession& s, uint8_t) {
  const tagAccountRow* own = m_store.Account(s.account);
  if (!own) return;
  auto* reply = new _STRU_LOGIN_RS;
  reply->i64UserId = s.account;
  reply->nLoginTime = Now();
  reply->wMaxFriends = 300;
  reply->nLoginKey = LoginKey();
  reply->wCurLevel = 1;
  reply->i64UserLevel = 1 | (5 << 16);  // bits 16..23: groups the user may create
  Send(s, reply);

  auto* groups = new _STRU_GROUP_LIST_RS;
  std::vector<std::string> names = m_store.FriendGroups(s.account);
  // A user with no stored groups still gets the default friends group.
  if (names.empty()) names.push_back(kFriendsGroupName);
  for (const std::string& name : names) {
    auto* item = new _STRU_GROUP_ITEM;
    item->strName = name;
    item->byType = name == kFriendsGroupName ? 2 : 3;
    groups->lstGroups.Add(item);
  }
  Send(s, groups);

  auto* friends = new _STRU_FRIEND_LIST_RS;
  // The user's own entry is always first in the friend list.
  auto* self = new _STRU_FRIEND_ITEM;
  self->i64UserId = s.account;
  self->strNickName = own->nickName;
  self->wFace = uint16_t(own->face);
  friends->lstFriends.Add(self);
  // Filled beside the friend list but sent only after the login-ok record.
  auto* status = new _STRU_STATUS_LIST_RS;
  for (const tagFriendRow& f : m_store.Friends(s.account)) {
    const tagAccountRow* other = m_store.Account(f.id);
    auto* item = new _STRU_FRIEND_ITEM;
    item->i64UserId = f.id;
    item->strNickName = other ? other->nickName : ImIdText(f.id);
    item->strRemark = f.remark;
    item->strGroup = f.group;
    item->wFace = uint16_t(other ? other->face : 1);
    friends->lstFriends.Add(item);
    auto* presence = new _STRU_STATUS_ITEM;
    presence->i64UserId = f.id;
    // Nobody sees the presence of whom he black-listed, nor of who black-listed him.
    presence->byStatus = f.group == kBlackListGroupName ? 0 : PresenceFor(s.account, f.id);
    status->lstStatus.Add(presence);
  }
  Send(s, friends);
  // The personal information the user set himself, when he set some.
  tagProfileRow profile;
  if (m_store.Profile(s.account, profile))
    if (_STRU_USER_DETAIL_RS* own = Details(s.account)) Send(s, own);
  Send(s, new _STRU_LOGIN_OK_RS);
  Send(s, status);
  if (!m_systemMessages.empty()) {
    auto* latest = new _STRU_SYSTEM_MSG_COUNT_RS;
    latest->nLatest = m_systemMessages.rbegin()->first;
    Send(s, latest);
  }
}

void CServiceLogic::SetSystemMessages(const std::vector<tagSystemMessage>& messages) {
  m_systemMessages.clear();
  // Keyed by number: a repeated number keeps the last message, and numbers of 0 or below are
  // dropped, so 0 stays free to ask for the latest.
  for (const tagSystemMessage& m : messages)
    if (m.number > 0) m_systemMessages[m.number] = m;
}

// One system message by number; number 0 (a client that has read none yet)
// gets the latest, so a new user is not flooded with old messages. An
// unknown number is not answered.
void CServiceLogic::OnSystemMessage(tagSession& s, const _STRU_BASE& record) {
  int32_t number = static_cast<const _STRU_SYSTEM_MSG_RQ&>(record).nNumber;
  // The map is ordered, so the entry before end() holds the highest number.
  auto it = number == 0 && !m_systemMessages.empty() ? std::prev(m_systemMessages.end()) : m_systemMessages.find(number);
  if (it == m_systemMessages.end()) return;
  const tagSystemMessage& m = it->second;
  auto* rs = new _STRU_SYSTEM_MSG_RS;
  rs->nNumber = m.number;
  rs->byKind = m.kind;
  rs->strText = m.text;
  rs->strProvinces = m.provinces;
  rs->strCities = m.cities;
  rs->byTarget = m.target;
  rs->wYearLow = m.yearLow;
  rs->wYearHigh = m.yearHigh;
  rs->wPopup1 = m.popupHeight;
  rs->wPopup2 = m.popupWidth;
  Send(s, rs);
}

// A live session shows its presence with hidden (1) as 0. Without a session, an account that can
// log in is off line; a demo account shows its stored status, again with 1 as 0.
uint8_t CServiceLogic::ShownPresence(int64_t account) const {
  auto a = m_byAccount.find(account);
  if (a != m_byAccount.end()) {
    auto s = m_sessions.find(a->second);
    if (s != m_sessions.end()) return s->second.presence == 1 ? 0 : s->second.presence;
  }
  // The store's Account lookup is not const.
  const tagAccountRow* row = const_cast<CServiceStore&>(m_store).Account(account);
  if (!row || row->canLogIn) return 0;
  return row->status == 1 ? 0 : row->status;
}

uint8_t CServiceLogic::PresenceFor(int64_t viewer, int64_t account) {
  // An account that black-listed the viewer shows the viewer 0.
  return IsBlackListed(account, viewer) ? 0 : ShownPresence(account);
}

void CServiceLogic::AnnouncePresence(tagSession& s) {
  uint8_t shown = s.presence == 1 ? 0 : s.presence;
  // Only a change of the shown value is announced, and the new value becomes the baseline.
  if (shown == s.shown) return;
  s.shown = shown;
  for (int64_t watcher : m_store.Watchers(s.account, kBlackListGroupName)) {
    tagSession* w = IsBlackListed(s.account, watcher) ? nullptr : SessionOfAccount(watcher);
    // Users the account black-listed, and the account itself, get no notice.
    if (w && w->account != s.account) Send(*w, PresenceNotice(s.account, shown));
  }
  for (const tagCommunityRow& c : m_store.CommunitiesOf(s.account)) {
    for (const tagMemberRow& m : m_store.Members(c.id)) {
      tagSession* w = m.id == s.account || IsBlackListed(s.account, m.id) ? nullptr : SessionOfAccount(m.id);
      // A member sharing several communities gets one notice per community.
      if (w) Send(*w, PresenceNotice(s.account, shown, c.id));
    }
  }
}

void CServiceLogic::OnSetStatus(tagSession& s, const _STRU_BASE& record) {
  const auto& rq = static_cast<const _STRU_USER_STATUS_RQ&>(record);
  // Only the user's own presence, and only the five states.
  if ((rq.i64UserId != s.account && rq.i64UserId != 0) || rq.nStatus < 0 || rq.nStatus > 4) return;
  s.presence = uint8_t(rq.nStatus);
  AnnouncePresence(s);
}

}  // namespace corvan
