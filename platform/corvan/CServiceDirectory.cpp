/*
 * Simulates a population of generated users and groups for the built-in service. Generate builds
 * them deterministically from a fixed seed and an optional area shape. HandleRequest routes client
 * requests (searches, friend requests, joins, invitations, group creation, group data) to handlers
 * that append reply notices to out, some delayed so they arrive as if others answered. Friend
 * relations, join approvals, invitations and group membership change as requests come in; State
 * and Restore carry them over a restart, while the users themselves are regenerated. Per-login
 * flags limit unsolicited requests to one of each kind until OnLogin.
 */
#include "CServiceDirectory.h"

#include <algorithm>
#include <cstdlib>

#include "ImIdText.h"

namespace corvan {
namespace {

// A small deterministic generator: the same directory on every start.
class CRandom {
 public:
  // Xorshift state must not be zero, since zero would stay zero forever; a zero seed therefore
  // starts at 1.
  explicit CRandom(uint32_t seed) : m_state(seed ? seed : 1) {}
  // Xorshift32 with shifts 13, 17 and 5: each call advances the one state, so every value depends
  // on how many draws came before.
  uint32_t Next() {
    m_state ^= m_state << 13;
    m_state ^= m_state >> 17;
    m_state ^= m_state << 5;
    return m_state;
  }
  // Remainder of the next value, in 0..n-1; for n of zero or less it gives 0 without taking a
  // draw.
  int Below(int n) { return n > 0 ? static_cast<int>(Next() % static_cast<uint32_t>(n)) : 0; }

 private:
  uint32_t m_state;
};

const char* const kNickFirst[] = {"小", "阿", "老", "大", "快乐的", "安静的", "爱笑的", "北方的", "南方的", "远方的"};
const char* const kNickSecond[] = {"明", "华", "芳", "静", "丽", "强", "军", "敏", "燕", "伟",
                                   "娟", "涛", "霞", "杰", "琳", "鹏", "婷", "磊", "雪", "峰",
                                   "猫", "鱼", "风", "云", "星", "月", "树", "兔", "熊", "鹿"};
const char* const kPlaces[] = {"京城", "江南", "西湖", "蜀地", "岭南", "塞北", "中原", "东北", "海滨", "山城", "古都", "春城"};
// One theme a category, in the order of the codes 11000..11022.
const char* const kThemes[] = {"美食", "淘宝", "追星", "影音", "电竞", "安居", "车友", "星座", "动漫", "考研", "篮球", "职场",
                               "程序员", "军迷", "同学", "老乡", "亲友", "驴友", "同城", "书友", "投资", "原创", "闲聊"};
const int kNickFirstCount = sizeof kNickFirst / sizeof kNickFirst[0];
const int kNickSecondCount = sizeof kNickSecond / sizeof kNickSecond[0];
const int kPlaceCount = sizeof kPlaces / sizeof kPlaces[0];

// Texts the generated users send with their requests, refusals and join asks.
const char kAskText[] = "你好，我们交个朋友吧";
const char kRefuseText[] = "抱歉，我只加认识的人";
const char kNobodyText[] = "我不加任何人为好友";
const char kGroupRefuseText[] = "本群只收老朋友，抱歉";
const char kJoinText[] = "我也想加入，请通过";
const char kInviteRefuseText[] = "谢谢，我不想加入";
// In GBK bytes, so that the host build (UTF-8 literals) names the group as
// the program does.
const char kFriendsGroup[] = "\xCE\xD2\xB5\xC4\xBA\xC3\xD3\xD1";  // 我的好友

// A member's nickname: the owner's friend of that account, else the number.
std::string FriendNick(const CServiceDirectory::tagOwner& own, int64_t id) {
  for (const auto& f : own.friends)
    if (f.first == id) return f.second;
  return ImIdText(id);
}

// "Y-M-D" as yyyymmdd; 0 for an empty or unreadable text.
int DateNumber(const std::string& text) {
  int y = 0, m = 0, d = 0;
  char tail = 0;
  // sscanf yields 3 only when nothing follows the day: "1990-05-07" gives 19900507, while
  // "1990-05-07x" reads a fourth field and gives 0.
  if (text.empty() || sscanf(text.c_str(), "%d-%d-%d%c", &y, &m, &d, &tail) != 3) return 0;
  // Days up to 31 pass for every month; only the ranges are checked, not the calendar.
  if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1 || d > 31) return 0;
  return y * 10000 + m * 100 + d;
}

// A number text of a search field; -1 for an empty or unreadable one.
int FieldNumber(const std::string& text) {
  // At most nine digits, so atoi cannot overflow an int; "007" gives 7, while "12a" or a sign
  // gives -1.
  if (text.empty() || text.size() > 9) return -1;
  for (char c : text)
    if (c < '0' || c > '9') return -1;
  return atoi(text.c_str());
}

}  // namespace

// Without area files Generate gives the users no province, city or district.
CServiceDirectory::CServiceDirectory() { Generate({}); }

void CServiceDirectory::SetAreas(const std::vector<std::vector<int>>& shape) {
  // Friends, approvals and invitations name users and groups of the old directory, so they go
  // before regenerating; m_nextNumber is kept.
  m_friends.clear();
  m_approved.clear();
  m_invited.clear();
  Generate(shape);
}

bool CServiceDirectory::LoadAreaFiles(const std::string& provinces, const std::string& cities,
                                      const std::string& districts) {
  // Only the shape is needed: how many cities each province has and how
  // many districts each city (the lines after the file's header, see
  // Pravel's area files: "parent number<TAB>name").
  auto lines = [](const std::string& text) {
    std::vector<std::string> out;
    size_t at = 0;
    // At most 100000 kept lines are read from each file.
    while (at < text.size() && out.size() < 100000) {
      size_t end = text.find('\n', at);
      if (end == std::string::npos) end = text.size();
      std::string line = text.substr(at, end - at);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      // Blank lines and lines starting with '#' are dropped, so the header is the first kept line.
      if (!line.empty() && line[0] != '#') out.push_back(line);
      at = end + 1;
    }
    return out;
  };
  std::vector<std::string> p = lines(provinces), c = lines(cities), d = lines(districts);
  // Each file needs its header plus at least one entry; only the province file's header is checked
  // for the prefix. Any failure leaves the directory unchanged.
  if (p.size() < 2 || c.size() < 2 || d.size() < 2 || p[0].compare(0, 9, "VESKAREA/") != 0) return false;
  std::vector<std::vector<int>> shape(p.size() - 1);
  std::vector<std::pair<int, int>> cityPlace;  // city number - 1 -> (province, index in it)
  for (size_t i = 1; i < c.size(); ++i) {
    // atoi reads the leading parent number: for a city it is a 0-based province index, so
    // "1<TAB>name" puts the city in the second province.
    int province = atoi(c[i].c_str());
    if (province < 0 || province >= static_cast<int>(shape.size())) return false;
    // cityPlace records, in file order, where each city went, so a district's 1-based city number
    // finds it: cities "0","0","1" give shape {{0,0},{0}}, and a district "3" counts in
    // shape[1][0].
    cityPlace.push_back({province, static_cast<int>(shape[province].size())});
    shape[province].push_back(0);
  }
  for (size_t i = 1; i < d.size(); ++i) {
    int city = atoi(d[i].c_str());
    if (city < 1 || city > static_cast<int>(cityPlace.size())) return false;
    ++shape[cityPlace[city - 1].first][cityPlace[city - 1].second];
  }
  SetAreas(shape);
  return true;
}

void CServiceDirectory::Generate(const std::vector<std::vector<int>>& shape) {
  // A fixed seed gives the same users and groups on every start for the same shape. Area draws are
  // taken only when there is a shape, so a different shape shifts every later face, sex, status
  // and birth.
  CRandom rnd(2010);
  m_users.clear();
  for (int i = 0; i < kUserCount; ++i) {
    tagUser u;
    u.id = kFirstUser + i;
    // Ten first parts by thirty second parts cycle over 300 users; user 23 gets first part 3 and
    // second part 2.
    u.nickName = std::string(kNickFirst[i % kNickFirstCount]) + kNickSecond[(i / kNickFirstCount) % kNickSecondCount];
    u.face = static_cast<uint16_t>(rnd.Below(20));
    u.sex = static_cast<uint8_t>(rnd.Below(2));
    int presence = rnd.Below(10);
    // Draws 0..5 give status 2, 6..7 status 3, and 8..9 status 0, which the searches treat as off
    // line.
    u.status = presence < 6 ? 2 : presence < 8 ? 3 : 0;
    if (!shape.empty()) {
      // Areas are 1-based: a province in 1..shape size, a city within it, and a district only when
      // that city has any.
      u.province = rnd.Below(static_cast<int>(shape.size())) + 1;
      const std::vector<int>& cities = shape[u.province - 1];
      if (!cities.empty()) {
        u.city = rnd.Below(static_cast<int>(cities.size())) + 1;
        if (cities[u.city - 1] > 0) u.district = rnd.Below(cities[u.city - 1]) + 1;
      }
    }
    // Birth as yyyymmdd, the form DateNumber gives: years 1955..2012, and days only up to 28 so
    // every month is valid.
    u.birth = (1955 + rnd.Below(58)) * 10000 + (1 + rnd.Below(12)) * 100 + 1 + rnd.Below(28);
    // addPolicy follows the position in each run of five: 0 for the first, 2 for the last, 1
    // between. answer changes every five users and is read by AddFriend only for policy 1.
    u.addPolicy = i % 5 == 0 ? 0 : i % 5 == 4 ? 2 : 1;
    static const uint8_t kAnswers[] = {1, 0, 2};  // accept, accept and add back, refuse
    u.answer = kAnswers[(i / 5) % 3];
    m_users.push_back(u);
  }
  m_groups.clear();
  for (int i = 0; i < kGroupCount; ++i) {
    tagGroup g;
    g.id = kFirstGroup + i;
    // Categories cycle from kFirstCategory; kThemes needs an entry for each one up to
    // kLastCategory.
    g.category = static_cast<uint16_t>(kFirstCategory + i % (kLastCategory - kFirstCategory + 1));
    g.name = std::string(kPlaces[i % kPlaceCount]) + kThemes[g.category - kFirstCategory] + "群";
    g.intro = "欢迎来到" + g.name;
    g.joinPolicy = static_cast<uint8_t>(i % 3);
    // Only groups 4, 10, 16 and so on refuse (i%6==4 implies policy 1); every tenth group is
    // hidden.
    g.refuses = g.joinPolicy == 1 && i % 6 == 4;
    g.hidden = i % 10 == 9;
    // The owner is user (i*7) mod kUserCount and always the first member; repeated draws are
    // skipped, so a group has at most 31 members.
    const tagUser& owner = m_users[(i * 7) % kUserCount];
    g.owner = owner.id;
    g.ownerNick = owner.nickName;
    g.members.push_back(owner.id);
    int count = 5 + rnd.Below(26);
    for (int k = 0; k < count; ++k) {
      int64_t id = m_users[rnd.Below(kUserCount)].id;
      if (std::find(g.members.begin(), g.members.end(), id) == g.members.end()) g.members.push_back(id);
    }
    m_groups.push_back(g);
  }
  // Created groups get ids after the generated block.
  m_nextGroup = kFirstGroup + kGroupCount;
}

void CServiceDirectory::OnLogin() {
  // Each login may bring one unsolicited friend request and one invitation again, and a continued
  // group search has no criteria until a new one starts.
  m_askedThisSession = false;
  m_invitedThisSession = false;
  m_lastGroupSearch = tagGroupSearch();
}

const CServiceDirectory::tagUser* CServiceDirectory::FindUser(int64_t id) const {
  // Directory users have consecutive ids from kFirstUser in m_users order, so the id minus
  // kFirstUser is the index; ids outside give null.
  if (id < kFirstUser || id >= kFirstUser + kUserCount) return nullptr;
  return &m_users[static_cast<size_t>(id - kFirstUser)];
}

const CServiceDirectory::tagGroup* CServiceDirectory::FindGroup(int32_t id) const {
  for (const tagGroup& g : m_groups)
    if (g.id == id) return &g;
  return nullptr;
}

// Writable view of FindGroup's result, for the handlers that change a group.
CServiceDirectory::tagGroup* CServiceDirectory::Group(int32_t id) { return const_cast<tagGroup*>(FindGroup(id)); }

bool CServiceDirectory::Matches(const tagUser& u, const _STRU_FIND_USER_RQ& rq) const {
  switch (rq.byKind) {
    case 0:
      // Kind 0 lists whoever is on line.
      return u.status != 0;
    case 1:
      if (rq.i64UserId != 0) return u.id == rq.i64UserId;
      // An exact id wins over the nickname; an empty nickname finds nobody.
      return !rq.strNickName.str().empty() && u.nickName == rq.strNickName.str();
    case 2: {
      if (u.status == 0) return false;  // the advanced search finds users on line
      // -1 from FieldNumber means the field was left open.
      int province = FieldNumber(rq.strProvince), city = FieldNumber(rq.strCity), district = FieldNumber(rq.strDistrict);
      if (province >= 0 && u.province != province) return false;
      if (city >= 0 && u.city != city) return false;
      if (district >= 0 && u.district != district) return false;
      // nSex values other than 0 and 1 match either sex.
      if (rq.nSex == 1 && u.sex != 1) return false;
      if (rq.nSex == 0 && u.sex != 0) return false;
      // strBirthFrom bounds the latest birth and strBirthTo the earliest, exclusive: from
      // "2000-01-01" and to "1990-12-31" keep 19950610 but drop 19901231.
      int latest = DateNumber(rq.strBirthFrom), earliest = DateNumber(rq.strBirthTo);
      if (latest && u.birth > latest) return false;
      if (earliest && u.birth <= earliest) return false;
      return true;
    }
    default:
      return false;
  }
}

void CServiceDirectory::FindUsers(const _STRU_FIND_USER_RQ& rq, const tagOwner& own, NoticeList& out) {
  auto* rs = new _STRU_FIND_USER_RS;
  for (const tagUser& u : m_users) {
    // Paging: users come in ascending id, so skipping ids up to the last one sent continues the
    // previous page; i64LastId is returned for the next call.
    if (u.id <= rq.i64LastId || !Matches(u, rq)) continue;
    auto* item = new _STRU_FIND_USER_INFO;
    item->i64UserId = u.id;
    item->strNickName = u.nickName;
    item->wFace = u.face;
    item->bySex = u.sex;
    item->byStatus = u.status;
    item->strProvince = std::to_string(u.province);
    item->byAddPolicy = u.addPolicy;
    rs->lstUsers.Add(item);
    rs->i64LastId = u.id;
    if (rs->lstUsers.size() >= kPageSize) break;
  }
  rs->nCount = static_cast<int32_t>(rs->lstUsers.size());
  // 1 when something is listed, 2 when nothing.
  rs->byResult = rs->lstUsers.size() ? 1 : 2;
  bool found = rs->lstUsers.size() != 0;
  out.emplace_back(rs, 0);
  // The friend request comes once per login and only after a search that found somebody; if nobody
  // qualifies, the flag stays clear and a later search tries again.
  if (!found || m_askedThisSession) return;
  // Somebody who saw the user's search asks to become friends: nobody who is
  // his friend or has him as one (he accepted the user's request), and
  // nobody the user has just found and may be adding himself.
  std::set<int64_t> listed;
  for (const _STRU_FIND_USER_INFO* item : rs->lstUsers) listed.insert(item->i64UserId);
  for (const tagUser& u : m_users) {
    // Only a user on line (status 2) who accepts requests (policy 1) asks.
    if (u.status != 2 || u.addPolicy != 1 || IsFriendOf(own.id, u.id) || IsFriendOf(u.id, own.id) ||
        listed.count(u.id))
      continue;
    m_askedThisSession = true;
    auto* ask = new _STRU_ADD_FRIEND_RQ;
    ask->i64UserId = u.id;  // ids from the receiver's side: the asking user
    ask->i64OwnId = own.id;
    ask->strNickName = u.nickName;
    ask->wFace = u.face;
    ask->strText = kAskText;
    // Delayed 2500 ms so the request comes after the search results.
    out.emplace_back(ask, 2500);
    break;
  }
}

_STRU_FIND_COMMUNITY_INFO* CServiceDirectory::GroupInfo(const tagGroup& g) {
  auto* item = new _STRU_FIND_COMMUNITY_INFO;
  item->nCommunityId = g.id;
  item->strName = g.name;
  // Creator and admin are both the owner.
  item->wMembers = static_cast<uint16_t>(g.members.size());
  item->i64CreatorId = g.owner;
  item->strCreatorNick = g.ownerNick;
  item->i64AdminId = g.owner;
  item->strAdminNick = g.ownerNick;
  item->byJoinPolicy = g.joinPolicy;
  return item;
}

bool CServiceDirectory::AddUserGroups(int64_t user, int64_t asker, _STRU_FIND_USER_COMMUNITY_RS& rs) const {
  auto isMember = [](const tagGroup& g, int64_t id) {
    return std::find(g.members.begin(), g.members.end(), id) != g.members.end();
  };
  for (const tagGroup& g : m_groups)
    if (isMember(g, user) && (!g.hidden || isMember(g, asker))) rs.lstCommunities.Add(GroupInfo(g));
  // The groups are added for any user, but the result is true only for a directory user, telling
  // the caller that he exists.
  return FindUser(user) != nullptr;
}

void CServiceDirectory::AddMemberGroups(int64_t member, _STRU_COMMUNITY_LIST_RS& rs) const {
  for (const tagGroup& g : m_groups) {
    if (std::find(g.members.begin(), g.members.end(), member) == g.members.end()) continue;
    bool listed = false;
    // Groups the store already listed are not repeated.
    for (const _STRU_COMMUNITY_LIST_ITEM* item : rs.lstCommunities) listed = listed || item->nCommunityId == g.id;
    if (listed) continue;
    auto* item = new _STRU_COMMUNITY_LIST_ITEM;
    item->nCommunityId = g.id;
    item->strName = g.name;
    rs.lstCommunities.Add(item);
  }
}

void CServiceDirectory::AddOwnFriends(int64_t owner, _STRU_FRIEND_LIST_RS& friends,
                                      _STRU_STATUS_LIST_RS& presence) const {
  // A pair (a, b) in m_friends means a has b as a friend: AddFriend stores the directory user
  // first, PutIntoGroup the owner first. Only the owner's pairs naming a directory user are
  // listed, each with its presence.
  for (const std::pair<int64_t, int64_t>& pair : m_friends) {
    const tagUser* u = pair.first == owner ? FindUser(pair.second) : nullptr;
    if (!u) continue;
    bool listed = false;
    for (const _STRU_FRIEND_ITEM* item : friends.lstFriends) listed = listed || item->i64UserId == u->id;
    if (listed) continue;
    auto* item = new _STRU_FRIEND_ITEM;
    item->i64UserId = u->id;
    item->strNickName = u->nickName;
    item->strGroup = kFriendsGroup;
    item->wFace = u->face;
    friends.lstFriends.Add(item);
    auto* status = new _STRU_STATUS_ITEM;
    status->i64UserId = u->id;
    status->byStatus = u->status;
    presence.lstStatus.Add(status);
  }
}

void CServiceDirectory::FindGroups(const _STRU_FIND_COMMUNITY_RQ& rq, const tagOwner& own, NoticeList& out) {
  // A new search (position 0) sets the criteria; a continuation goes on
  // with them from its position.
  if (rq.wPosition == 0) {
    m_lastGroupSearch.flags = rq.byFlags;
    m_lastGroupSearch.id = rq.nCommunityId;
    m_lastGroupSearch.category = rq.wCategory;
    m_lastGroupSearch.keyword = rq.strKeyword.str();
  }
  const tagGroupSearch& c = m_lastGroupSearch;
  std::vector<const tagGroup*> found;
  for (const tagGroup& g : m_groups) {
    // An exact search finds the one group by id, hidden or not, in any category.
    if (c.flags & _STRU_FIND_COMMUNITY_RQ::FLAG_EXACT) {
      if (g.id == c.id) found.push_back(&g);
      continue;
    }
    if (g.hidden || g.category != c.category) continue;
    // The on-line search wants at least one directory member who is not off line, and it ignores
    // the keyword; members outside the directory do not count.
    if (c.flags & _STRU_FIND_COMMUNITY_RQ::FLAG_ONLINE) {
      bool someoneOn = false;
      for (int64_t m : g.members)
        if (const tagUser* u = FindUser(m)) someoneOn = someoneOn || u->status != 0;
      if (!someoneOn) continue;
    } else if (!c.keyword.empty() && g.name.find(c.keyword) == std::string::npos &&
               g.intro.find(c.keyword) == std::string::npos) {
      continue;
    }
    found.push_back(&g);
  }
  auto* rs = new _STRU_FIND_COMMUNITY_RS;
  // The position is where the page starts: with 25 found and position 20, at most the last 5 are
  // sent, and wPosition returns where the next page starts.
  size_t from = std::min<size_t>(rq.wPosition, found.size());
  size_t to = std::min(found.size(), from + kPageSize);
  for (size_t i = from; i < to; ++i) rs->lstCommunities.Add(GroupInfo(*found[i]));
  rs->wPosition = static_cast<uint16_t>(to);
  // The total fits in a byte, so more than 255 found still shows 255.
  rs->byTotal = static_cast<uint8_t>(std::min<size_t>(found.size(), 255));
  rs->byFlags = c.flags;
  rs->byResult = found.empty() ? 2 : 1;
  out.emplace_back(rs, 0);
  bool byCondition = (c.flags & _STRU_FIND_COMMUNITY_RQ::FLAG_EXACT) == 0;
  // The invitation comes once per login, after a search by condition that found groups, from the
  // user's first friend of the service.
  if (found.empty() || !byCondition || m_invitedThisSession || own.friends.empty()) return;
  // A friend invites the user into a group that asks for verification.
  for (const tagGroup& g : m_groups) {
    if (g.joinPolicy != 1 || g.refuses || std::find(g.members.begin(), g.members.end(), own.id) != g.members.end())
      continue;
    m_invitedThisSession = true;
    // The invitation is recorded now, so that Join lets the user in once he accepts; a refusal
    // removes it.
    m_invited.insert({g.id, own.id});
    auto* invite = new _STRU_COMMUNITY_ANSWER_RQ;
    invite->nNumber = m_nextNumber++;
    invite->nCommunityId = g.id;
    invite->strCommunityName = g.name;
    invite->i64UserId = own.friends[0].first;
    invite->strNickName = own.friends[0].second;
    invite->strText = "一起来" + g.name + "吧";
    out.emplace_back(invite, 2500);
    break;
  }
}

void CServiceDirectory::AddFriend(const _STRU_ADD_FRIEND_RQ& rq, const tagOwner& own, NoticeList& out) {
  const tagUser* u = FindUser(rq.i64UserId);
  if (!u) return;
  auto* answer = new _STRU_ADD_FRIEND_ANSWER_RQ;
  answer->i64UserId = u->id;  // the answering user
  answer->i64OwnId = own.id;
  answer->strNickName = u->nickName;
  answer->wFace = u->face;
  // Policy 0 always accepts (1), policy 2 always refuses (2), and policy 1 gives the user's
  // generated answer: user 7 has policy 1 and answer 0.
  answer->byAnswer = u->addPolicy == 0 ? 1 : u->addPolicy == 2 ? 2 : u->answer;
  if (answer->byAnswer == 2) answer->strText = u->addPolicy == 2 ? kNobodyText : kRefuseText;
  // Who accepts has the user as a friend; who adds back is the user's too
  // once the user puts him into a group.
  if (answer->byAnswer != 2) m_friends.insert({u->id, own.id});
  out.emplace_back(answer, kAnswerDelayMs);
}

void CServiceDirectory::AnswerFriend(const _STRU_ADD_FRIEND_ANSWER_RQ& rq, const tagOwner& own) {
  // The user answered a directory user's request: the asker has him as a
  // friend unless he refused.
  if (FindUser(rq.i64UserId) && rq.byAnswer != 2) m_friends.insert({rq.i64UserId, own.id});
}

void CServiceDirectory::PutIntoGroup(const _STRU_FRIEND_GROUP_RQ& rq, const tagOwner& own, NoticeList& out) {
  const tagUser* u = FindUser(rq.i64UserId);
  if (!u) return;
  auto* change = new _STRU_FRIEND_CHANGE_RS;
  change->i64UserId = u->id;
  change->byOperation = rq.byOperation;
  // Operations 3, 4 and 21 add and 5 removes; any other operation gets result 2 and changes
  // nothing.
  bool adding = rq.byOperation == 3 || rq.byOperation == 4 || rq.byOperation == 21;
  change->byResult = adding || rq.byOperation == 5 ? 1 : 2;
  // An empty group name means the fixed friends group.
  change->strText = rq.strGroup.str().empty() ? std::string(kFriendsGroup) : rq.strGroup.str();
  out.emplace_back(change, 0);
  if (rq.byOperation == 5) {
    // Removing drops only the owner's side; the directory user may still have him as a friend.
    m_friends.erase({own.id, u->id});
    return;
  }
  if (!adding) return;
  m_friends.insert({own.id, u->id});
  // A new friend also gets his details and presence, so the client can show him at once.
  out.emplace_back(Details(*u), 0);
  auto* presence = new _STRU_STATUS_LIST_RS;
  auto* item = new _STRU_STATUS_ITEM;
  item->i64UserId = u->id;
  item->byStatus = u->status;
  presence->lstStatus.Add(item);
  out.emplace_back(presence, 0);
}

_STRU_BASE* CServiceDirectory::Details(const tagUser& u) const {
  auto* rs = new _STRU_USER_DETAIL_RS;
  rs->nResult = 1;
  rs->i64UserId = u.id;
  rs->strNickName = u.nickName;
  rs->wFace = u.face;
  rs->bySex = u.sex;
  // birth splits back into parts: 19900507 gives year 1990, month 5, day 7.
  rs->wYear = static_cast<uint16_t>(u.birth / 10000);
  rs->byMonth = static_cast<uint8_t>(u.birth / 100 % 100);
  rs->byDay = static_cast<uint8_t>(u.birth % 100);
  rs->byAddPolicy = u.addPolicy;
  // Areas are sent as decimal texts of the 1-based numbers.
  rs->strProvince = std::to_string(u.province);
  rs->strCity = std::to_string(u.city);
  rs->strArea = std::to_string(u.district);
  rs->strSignature = "我是" + u.nickName;
  return rs;
}

void CServiceDirectory::Joined(tagGroup& g, const tagOwner& own, NoticeList& out, int delayMs) {
  // Joining twice adds the member only once.
  if (std::find(g.members.begin(), g.members.end(), own.id) == g.members.end()) g.members.push_back(own.id);
  auto* rs = new _STRU_COMMUNITY_JOIN_RS;
  rs->byResult = 1;
  rs->nCommunityId = g.id;
  rs->strCommunityName = g.name;
  out.emplace_back(rs, delayMs);
}

void CServiceDirectory::Join(const _STRU_COMMUNITY_JOIN_RQ& rq, const tagOwner& own, NoticeList& out) {
  tagGroup* g = Group(rq.nCommunityId);
  if (!g) return;
  // Anyone may join a group of policy 0; others need the owner's yes or an
  // invitation.
  bool allowed = g->joinPolicy == 0 || m_approved.count({g->id, own.id}) || m_invited.count({g->id, own.id});
  if (!allowed) {
    auto* rs = new _STRU_COMMUNITY_JOIN_RS;
    rs->byResult = 0;
    rs->nCommunityId = g->id;
    rs->strCommunityName = g->name;
    out.emplace_back(rs, 0);
    return;
  }
  m_approved.erase({g->id, own.id});
  m_invited.erase({g->id, own.id});
  Joined(*g, own, out, 0);
}

void CServiceDirectory::AskToJoin(const _STRU_COMMUNITY_JOIN_ASK_RQ& rq, const tagOwner& own, NoticeList& out) {
  tagGroup* g = Group(rq.nCommunityId);
  // An owner asking to join his own group gets no answer.
  if (!g || g->owner == own.id) return;
  auto* answer = new _STRU_COMMUNITY_JOIN_ANSWER_RQ;
  answer->nNumber = m_nextNumber++;
  answer->nCommunityId = g->id;
  answer->strCommunityName = g->name;
  answer->i64UserId = own.id;
  answer->i64AdminId = g->owner;
  // A refusing group or policy 2 says no; otherwise the yes is stored at once, before the delayed
  // answer arrives.
  answer->byRefused = g->refuses || g->joinPolicy == 2 ? 1 : 0;
  if (answer->byRefused) answer->strAnswer = kGroupRefuseText;
  else m_approved.insert({g->id, own.id});  // the client joins on the yes
  out.emplace_back(answer, kAnswerDelayMs);
}

void CServiceDirectory::AnswerJoin(const _STRU_COMMUNITY_JOIN_ANSWER_RQ& rq, const tagOwner& own) {
  tagGroup* g = Group(rq.nCommunityId);
  // Only the owner's yes to a directory user adds him, as Create's join request expects.
  if (!g || g->owner != own.id || rq.byRefused || !FindUser(rq.i64UserId)) return;
  if (std::find(g->members.begin(), g->members.end(), rq.i64UserId) == g->members.end())
    g->members.push_back(rq.i64UserId);
}

void CServiceDirectory::AnswerInvitation(const _STRU_COMMUNITY_INVITE_ANSWER_RQ& rq, const tagOwner& own) {
  // A yes is followed by the join (504), which the invitation allows.
  if (rq.byRefused) m_invited.erase({rq.nCommunityId, own.id});
}

void CServiceDirectory::Invite(const _STRU_COMMUNITY_ANSWER_RQ& rq, const tagOwner& own, NoticeList& out) {
  tagGroup* g = Group(rq.nCommunityId);
  int64_t invited = rq.i64Value;
  auto isMember = [g](int64_t id) { return std::find(g->members.begin(), g->members.end(), id) != g->members.end(); };
  // The null check must come before isMember, which reads through g.
  if (!g || !isMember(own.id) || invited == own.id || isMember(invited)) return;
  // Only the inviter's friends are asked: his friends of the service, or
  // users of the directory he added.
  std::string nick;
  uint16_t face = 0;
  uint8_t refuses = 0;
  if (const tagUser* u = FindUser(invited)) {
    // A directory user must be one the owner has as a friend; he refuses when his generated answer
    // is 2.
    if (!IsFriendOf(own.id, invited)) return;
    nick = u->nickName;
    face = u->face;
    refuses = u->answer == 2 ? 1 : 0;
  } else {
    auto f = std::find_if(own.friends.begin(), own.friends.end(),
                          [invited](const std::pair<int64_t, std::string>& p) { return p.first == invited; });
    // Others must be the owner's friends of the service; they always accept and have face 0.
    if (f == own.friends.end()) return;
    nick = f->second;
  }
  // The friend thinks it over and answers; a yes makes him a member.
  auto* answer = new _STRU_COMMUNITY_INVITE_ANSWER_RQ;
  answer->byRefused = refuses;
  answer->nNumber = m_nextNumber++;
  answer->nCommunityId = g->id;
  answer->strCommunityName = g->name;
  answer->i64UserId = invited;
  answer->strNickName = nick;
  answer->wFace = face;
  answer->i64InviterId = own.id;
  if (refuses) answer->strText = kInviteRefuseText;
  else g->members.push_back(invited);
  out.emplace_back(answer, kAnswerDelayMs);
}

void CServiceDirectory::Create(const _STRU_CREATE_COMMUNITY_RQ& rq, const tagOwner& own, NoticeList& out) {
  auto* rs = new _STRU_CREATE_COMMUNITY_RS;
  // The unique name, when given, is the group's name.
  const std::string& name = rq.strUniqueName.str().empty() ? rq.strName.str() : rq.strUniqueName.str();
  // The name must be 1..64 bytes, the policy 0..2, the category known, and there must be fewer
  // than 1000 groups; otherwise result 2 and no group is made.
  if (name.empty() || name.size() > 64 || rq.byJoinPolicy > 2 || rq.wCategory < kFirstCategory ||
      rq.wCategory > kLastCategory || m_groups.size() >= 1000) {
    rs->byResult = 2;
    out.emplace_back(rs, 0);
    return;
  }
  tagGroup g;
  // Ids continue from m_nextGroup, which Restore raises past kept groups.
  g.id = m_nextGroup++;
  g.name = name;
  g.intro = rq.strIntroduction.str();
  g.category = rq.wCategory;
  g.joinPolicy = rq.byJoinPolicy;
  g.hidden = rq.byHidden != 0;
  g.owner = own.id;
  g.ownerNick = own.nickName;
  g.members.push_back(own.id);
  m_groups.push_back(g);
  rs->byResult = 1;
  rs->nCommunityId = g.id;
  rs->strCommunityName = g.name;
  out.emplace_back(rs, 0);
  if (g.joinPolicy != 1) return;
  // A directory user finds the new group and asks to join it.
  const tagUser& asker = m_users[static_cast<size_t>(g.id) % m_users.size()];
  auto* ask = new _STRU_COMMUNITY_JOIN_ASK_RQ;
  ask->nNumber = m_nextNumber++;
  ask->nCommunityId = g.id;
  ask->strCommunityName = g.name;
  ask->i64AdminId = own.id;
  ask->i64UserId = asker.id;
  ask->strNickName = asker.nickName;
  ask->wFace = asker.face;
  ask->strRequest = kJoinText;
  out.emplace_back(ask, 2500);
}

// Leaving a group of the directory: its owner only as its last member.
void CServiceDirectory::Quit(const _STRU_COMMUNITY_QUIT_RQ& rq, const tagOwner& own, NoticeList& out) {
  tagGroup* g = Group(rq.nValue2);
  bool done = false;
  if (g) {
    auto member = std::find(g->members.begin(), g->members.end(), own.id);
    // An owner leaves only as the last member, which leaves the group with no members; a
    // non-member gets result 2.
    done = member != g->members.end() && (g->owner != own.id || g->members.size() == 1);
    if (done) g->members.erase(member);
  }
  auto* rs = new _STRU_COMMUNITY_RESULT_RS;
  // The result names the quit command 519.
  rs->nCommand = 519;
  rs->nCommunityId = rq.nValue2;
  rs->i64MemberId = own.id;
  rs->byResult = done ? 1 : 2;
  out.emplace_back(rs, 0);
}

bool CServiceDirectory::tagState::operator==(const tagState& other) const {
  // Groups are compared field by field; users are not part of the state, since they are generated
  // anew.
  auto same = [](const tagGroup& a, const tagGroup& b) {
    return a.id == b.id && a.name == b.name && a.intro == b.intro && a.category == b.category &&
           a.joinPolicy == b.joinPolicy && a.hidden == b.hidden && a.refuses == b.refuses && a.owner == b.owner &&
           a.ownerNick == b.ownerNick && a.members == b.members;
  };
  return nextNumber == other.nextNumber && friends == other.friends && approved == other.approved &&
         invited == other.invited && groups.size() == other.groups.size() &&
         std::equal(groups.begin(), groups.end(), other.groups.begin(), same);
}

CServiceDirectory::tagState CServiceDirectory::State() const {
  tagState state;
  state.groups = m_groups;
  state.friends = m_friends;
  state.approved = m_approved;
  state.invited = m_invited;
  state.nextNumber = m_nextNumber;
  return state;
}

// Groups of the present areas take the members kept; groups users made come
// back whole. Kept data name only ids the directory can have.
void CServiceDirectory::Restore(const tagState& state) {
  const int32_t generated = kFirstGroup + kGroupCount;
  for (const tagGroup& kept : state.groups) {
    // Ids below the groups' range, and kept groups with more than 10000 members, are ignored.
    if (kept.id < kFirstGroup || kept.members.size() > 10000) continue;
    if (tagGroup* g = Group(kept.id)) {
      // A generated group keeps its generated name and settings and takes only the kept members.
      g->members = kept.members;
    } else if (kept.id >= generated && m_groups.size() < 1000) {
      m_groups.push_back(kept);
      m_nextGroup = std::max(m_nextGroup, kept.id + 1);
    }
  }
  m_friends = state.friends;
  m_approved = state.approved;
  m_invited = state.invited;
  // Numbers never go back, so a restored run does not reuse them.
  m_nextNumber = std::max(m_nextNumber, state.nextNumber);
}

CServiceDirectory::tagUser CServiceDirectory::MemberAsSeen(int64_t id, const tagOwner& own) const {
  // A directory user is seen as generated.
  if (const tagUser* u = FindUser(id)) return *u;
  tagUser seen;
  if (id == own.id) {
    seen.id = id;
    seen.nickName = own.nickName;
    seen.face = own.face;
    // The owner is shown with his own name and face, on line.
    seen.status = 2;
    return seen;
  }
  // Otherwise the service's account is looked up through the callback; failing that, the member is
  // the id with a friend's nickname or the number as text.
  if (own.account && own.account(id, seen)) return seen;
  seen.id = id;
  seen.nickName = FriendNick(own, id);
  return seen;
}

void CServiceDirectory::GroupNotices(int command, int32_t id, const tagOwner& own, NoticeList& out) const {
  const tagGroup* g = FindGroup(id);
  // Only members get a group's data, members or states.
  if (!g || std::find(g->members.begin(), g->members.end(), own.id) == g->members.end()) return;
  if (command == 1252) {
    auto* rs = new _STRU_COMMUNITY_DATA_RS;
    rs->nCommunityId = g->id;
    rs->strName = g->name;
    rs->wClass = g->category;
    rs->strIntroduction = g->intro;
    rs->i64Owner = g->owner;
    // The owner's current nickname when he owns the group, else the one stored at creation.
    rs->strOwner = g->owner == own.id ? own.nickName : g->ownerNick;
    rs->lstManagers.Add(g->owner);
    out.emplace_back(rs, 0);
  } else if (command == 1254) {
    auto* rs = new _STRU_COMMUNITY_MEMBERS_RS;
    rs->nCommunityId = g->id;
    rs->wTotal = static_cast<uint16_t>(g->members.size());
    for (int64_t m : g->members) {
      const tagUser seen = MemberAsSeen(m, own);
      auto* item = new _STRU_COMMUNITY_MEMBER_ITEM;
      item->i64UserId = m;
      item->strNickName = seen.nickName;
      item->wFace = seen.face;
      // Role 2 for the owner, 1 for the rest.
      item->byRole = m == g->owner ? 2 : 1;
      rs->lstMembers.Add(item);
    }
    out.emplace_back(rs, 0);
  } else {
    auto* rs = new _STRU_STATUS_LIST_RS;
    // Command 1256 is answered as 1257.
    rs->nCommand = 1257;
    rs->nCommunityId = g->id;
    for (int64_t m : g->members) {
      auto* item = new _STRU_STATUS_ITEM;
      item->i64UserId = m;
      item->byStatus = MemberAsSeen(m, own).status;
      rs->lstStatus.Add(item);
    }
    out.emplace_back(rs, 0);
  }
}

// True when the directory answered the request; false leaves it to the service. Requests naming a
// user or group of the directory are answered here, and others fall through.
bool CServiceDirectory::HandleRequest(int command, const _STRU_BASE* record, const tagOwner& own, NoticeList& out) {
  switch (command) {
    case 1208:
      FindUsers(*static_cast<const _STRU_FIND_USER_RQ*>(record), own, out);
      return true;
    // Searches, like group creation, are always the directory's.
    case 500:
      FindGroups(*static_cast<const _STRU_FIND_COMMUNITY_RQ*>(record), own, out);
      return true;
    case 1211: {
      const auto& rq = *static_cast<const _STRU_ADD_FRIEND_RQ*>(record);
      if (!FindUser(rq.i64UserId)) return false;
      AddFriend(rq, own, out);
      return true;
    }
    case 1212: {
      const auto& rq = *static_cast<const _STRU_ADD_FRIEND_ANSWER_RQ*>(record);
      if (!FindUser(rq.i64UserId)) return false;
      AnswerFriend(rq, own);
      return true;
    }
    case 1209: {
      const auto& rq = *static_cast<const _STRU_FRIEND_GROUP_RQ*>(record);
      if (!FindUser(rq.i64UserId)) return false;
      PutIntoGroup(rq, own, out);
      return true;
    }
    case 1210: {
      const tagUser* u = FindUser(static_cast<const _STRU_USER_INFO_RQ*>(record)->i64UserId);
      if (!u) return false;
      out.emplace_back(Details(*u), 0);
      return true;
    }
    case 650:  // details of several users: the directory's part here, the rest by the service
      for (int64_t id : static_cast<const _STRU_FRIEND_DETAILS_RQ*>(record)->lstUsers)
        if (const tagUser* u = FindUser(id)) out.emplace_back(Details(*u), 0);
      return false;
    case 655: {
      const tagUser* u = FindUser(static_cast<const _STRU_USER_QUERY_RQ*>(record)->i64UserId);
      if (!u) return false;
      auto* rs = new _STRU_USER_STATUS_RS;
      rs->i64UserId = u->id;
      rs->byStatus = u->status;
      out.emplace_back(rs, 0);
      return true;
    }
    case 504: {
      const auto& rq = *static_cast<const _STRU_COMMUNITY_JOIN_RQ*>(record);
      if (!FindGroup(rq.nCommunityId)) return false;
      Join(rq, own, out);
      return true;
    }
    case 506: {
      const auto& rq = *static_cast<const _STRU_COMMUNITY_JOIN_ASK_RQ*>(record);
      if (!FindGroup(rq.nCommunityId)) return false;
      AskToJoin(rq, own, out);
      return true;
    }
    case 507: {
      const auto& rq = *static_cast<const _STRU_COMMUNITY_JOIN_ANSWER_RQ*>(record);
      if (!FindGroup(rq.nCommunityId)) return false;
      AnswerJoin(rq, own);
      return true;
    }
    case 508: {
      const auto& rq = *static_cast<const _STRU_COMMUNITY_ANSWER_RQ*>(record);
      if (!FindGroup(rq.nCommunityId)) return false;
      Invite(rq, own, out);
      return true;
    }
    case 509: {
      const auto& rq = *static_cast<const _STRU_COMMUNITY_INVITE_ANSWER_RQ*>(record);
      if (!FindGroup(rq.nCommunityId)) return false;
      AnswerInvitation(rq, own);
      return true;
    }
    case 520:
      Create(*static_cast<const _STRU_CREATE_COMMUNITY_RQ*>(record), own, out);
      return true;
    case 518: {
      const auto& rq = *static_cast<const _STRU_COMMUNITY_QUIT_RQ*>(record);
      if (!FindGroup(rq.nValue2)) return false;
      Quit(rq, own, out);
      return true;
    }
    // Data, members and states of a group share one membership check.
    case 1252:
    case 1254:
    case 1256: {
      int32_t id = command == 1252   ? static_cast<const _STRU_COMMUNITY_DATA_RQ*>(record)->nCommunityId
                   : command == 1254 ? static_cast<const _STRU_COMMUNITY_MEMBERS_RQ*>(record)->nCommunityId
                                     : static_cast<const _STRU_COMMUNITY_STATE_RQ*>(record)->nCommunityId;
      if (!FindGroup(id)) return false;
      GroupNotices(command, id, own, out);
      return true;
    }
    default:
      return false;
  }
}

}  // namespace corvan
