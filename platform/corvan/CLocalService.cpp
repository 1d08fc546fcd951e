#include "CLocalService.h"

#include <cstdlib>
#include <ctime>
#include <sstream>

#include "ImIdText.h"
#include "RecordCodec.h"
#include "Sha256.h"

namespace corvan {
namespace {

// "我的好友": the group every account has.
const char kFriendsGroup[] = "\xCE\xD2\xB5\xC4\xBA\xC3\xD3\xD1";

std::string Trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t\r");
  size_t b = s.find_last_not_of(" \t\r");
  return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

std::vector<std::string> Split(const std::string& s, char sep) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(s);
  while (std::getline(in, part, sep)) parts.push_back(Trim(part));
  if (!s.empty() && s.back() == sep) parts.push_back("");
  return parts;
}

std::vector<int64_t> Ids(const std::string& s) {
  std::vector<int64_t> ids;
  for (const std::string& p : Split(s, ','))
    if (!p.empty()) ids.push_back(ImIdFromText(p.c_str()));
  return ids;
}

// Compares without an early exit, so a wrong hash takes as long as a right one.
bool SameHash(const std::string& a, const std::string& b) {
  if (a.size() != b.size() || a.empty()) return false;
  unsigned diff = 0;
  for (size_t i = 0; i < a.size(); ++i) diff |= unsigned(a[i] ^ b[i]);
  return diff == 0;
}

int32_t Now() { return int32_t(time(nullptr)); }

}  // namespace

CLocalService::~CLocalService() = default;

bool CLocalService::Load(const std::string& text, std::string& error) {
  std::istringstream in(text);
  std::string line;
  Account* account = nullptr;
  Community* community = nullptr;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    line = Trim(line);
    if (line.empty() || line[0] == '#' || line[0] == ';') continue;
    std::string where = "line " + std::to_string(number) + ": ";
    if (line[0] == '[') {
      std::vector<std::string> head = Split(line.substr(1, line.find(']') - 1), ' ');
      account = nullptr;
      community = nullptr;
      if (head.size() == 2 && head[0] == "account") {
        m_accounts.emplace_back();
        account = &m_accounts.back();
        account->id = ImIdFromText(head[1].c_str());
      } else if (head.size() == 2 && head[0] == "community") {
        m_communities.emplace_back();
        community = &m_communities.back();
        community->id = int32_t(atol(head[1].c_str()));
      } else {
        error = where + "unknown section";
        return false;
      }
      continue;
    }
    size_t eq = line.find('=');
    if (eq == std::string::npos || (!account && !community)) {
      error = where + "expected key=value inside a section";
      return false;
    }
    std::string key = Trim(line.substr(0, eq)), value = Trim(line.substr(eq + 1));
    if (account) {
      if (key == "nickname") account->nickName = value;
      else if (key == "face") account->face = atoi(value.c_str());
      else if (key == "signature") account->signature = value;
      else if (key == "status") account->status = uint8_t(atoi(value.c_str()));
      else if (key == "answer") account->answer = value;
      else if (key == "password.salt") account->salt = value;
      else if (key == "password.sha256") account->hash = value;
      else if (key == "groups") account->groups = Split(value, ',');
      else if (key == "friend") {
        std::vector<std::string> f = Split(value, ',');
        if (f.empty() || f[0].empty()) continue;
        account->friends.push_back(Friend{ImIdFromText(f[0].c_str()), f.size() > 1 ? f[1] : "",
                                          f.size() > 2 ? f[2] : ""});
      }
    } else {
      if (key == "name") community->name = value;
      else if (key == "intro") community->intro = value;
      else if (key == "bulletin") community->bulletin = value;
      else if (key == "members") community->members = Ids(value);
      else if (key == "managers") community->managers = Ids(value);
    }
  }
  return true;
}

const CLocalService::Account* CLocalService::FindAccount(int64_t id) const {
  for (const Account& a : m_accounts)
    if (a.id == id) return &a;
  return nullptr;
}

const CLocalService::Community* CLocalService::FindCommunity(int32_t id) const {
  for (const Community& c : m_communities)
    if (c.id == id) return &c;
  return nullptr;
}

bool CLocalService::IsMember(const Community& c, int64_t id) const {
  for (int64_t m : c.members)
    if (m == id) return true;
  return false;
}

void CLocalService::Login(const _STRU_LOGIN_RQ& rq, NoticeList& out) {
  auto* reply = new _STRU_LOGIN_RS;
  int64_t id = ImIdFromText(rq.strAccount.c_str());
  const Account* account = FindAccount(id);
  if (!account || account->hash.empty()) {
    reply->nResult = 1;  // unknown account
  } else if (!SameHash(Sha256Hex(account->salt + rq.strPassword.str()), account->hash)) {
    reply->nResult = 2;  // wrong password
  }
  if (reply->nResult != 0) {
    out.emplace_back(reply, 0);
    return;
  }
  m_i64LoggedIn = id;
  m_ownSignature = account->signature;
  reply->i64UserId = id;
  reply->nLoginTime = Now();
  reply->wMaxFriends = 300;
  reply->nLoginKey = int32_t(Now() ^ int32_t(id));
  reply->wCurLevel = 1;
  reply->i64UserLevel = 1;
  out.emplace_back(reply, 0);

  auto* groups = new _STRU_GROUP_LIST_RS;
  std::vector<std::string> names = account->groups;
  if (names.empty()) names.push_back(kFriendsGroup);
  for (const std::string& name : names) {
    auto* item = new _STRU_GROUP_ITEM;
    item->strName = name;
    item->byType = name == kFriendsGroup ? 2 : 3;
    groups->lstGroups.Add(item);
  }
  out.emplace_back(groups, 0);

  auto* friends = new _STRU_FRIEND_LIST_RS;
  auto* self = new _STRU_FRIEND_ITEM;
  self->i64UserId = id;
  self->strNickName = account->nickName;
  self->wFace = uint16_t(account->face);
  friends->lstFriends.Add(self);
  auto* status = new _STRU_STATUS_LIST_RS;
  for (const Friend& f : account->friends) {
    const Account* other = FindAccount(f.id);
    auto* item = new _STRU_FRIEND_ITEM;
    item->i64UserId = f.id;
    item->strNickName = other ? other->nickName : ImIdText(f.id);
    item->strRemark = f.remark;
    item->strGroup = f.group;
    item->wFace = uint16_t(other ? other->face : 1);
    friends->lstFriends.Add(item);
    auto* presence = new _STRU_STATUS_ITEM;
    presence->i64UserId = f.id;
    presence->byStatus = other ? other->status : 0;
    status->lstStatus.Add(presence);
  }
  out.emplace_back(friends, 0);
  out.emplace_back(new _STRU_LOGIN_OK_RS, 0);
  out.emplace_back(status, 0);
}

_STRU_USER_DETAIL_RS* CLocalService::Details(int64_t id) const {
  const Account* a = FindAccount(id);
  if (!a) return nullptr;
  auto* rs = new _STRU_USER_DETAIL_RS;
  rs->nResult = 1;
  rs->i64UserId = id;
  rs->strNickName = a->nickName;
  rs->wFace = uint16_t(a->face);
  rs->strProvince = "1";
  rs->strCity = "1";
  rs->strArea = "1";
  rs->strSignature = id == m_i64LoggedIn ? m_ownSignature : a->signature;
  return rs;
}

// A friend who answers is seen typing first; the answer keeps the message's
// font and pictures.
void CLocalService::Answer(const _STRU_TEXT_CHAT& chat, NoticeList& out) const {
  const Account* peer = FindAccount(chat.i64UserId);
  if (!peer || peer->answer.empty() || chat.byAutoReply) return;
  auto* typing = new _STRU_CHAT_COMMAND_ID;
  typing->i64SenderId = peer->id;
  typing->i64ReceiverId = m_i64LoggedIn;
  typing->byFlags = _STRU_CHAT_COMMAND_ID::FLAG_TYPING;
  out.emplace_back(typing, 100);
  auto* reply = new _STRU_TEXT_CHAT;
  reply->i64UserId = peer->id;
  reply->nStatus = peer->status;
  reply->strNickName = peer->nickName;
  reply->nFace = peer->face;
  reply->strText = peer->answer + chat.strText.str();
  if (chat.pFont) {
    reply->pFont = new _STRU_CHAT_FONT;
    reply->pFont->nColor = chat.pFont->nColor;
    reply->pFont->byStyle = chat.pFont->byStyle;
    reply->pFont->strFaceName = chat.pFont->strFaceName;
  }
  for (const _STRU_CHAT_PICTURE* picture : chat.lstPictures) {
    auto* copy = new _STRU_CHAT_PICTURE;
    copy->strName = picture->strName;
    copy->nValue = picture->nValue;
    copy->strPath = picture->strPath;
    copy->strKey = picture->strKey;
    reply->lstPictures.Add(copy);
  }
  reply->nTime = Now();
  out.emplace_back(reply, 600);
}

// A friend who answers messages answers a shake with a shake.
void CLocalService::AnswerCommand(const _STRU_CHAT_COMMAND_ID& command, NoticeList& out) const {
  const Account* peer = FindAccount(command.i64ReceiverId);
  if (!peer || peer->answer.empty() || !(command.byFlags & _STRU_CHAT_COMMAND_ID::FLAG_SHAKE)) return;
  auto* shake = new _STRU_CHAT_COMMAND_ID;
  shake->i64SenderId = peer->id;
  shake->i64ReceiverId = m_i64LoggedIn;
  shake->byFlags = _STRU_CHAT_COMMAND_ID::FLAG_SHAKE;
  out.emplace_back(shake, 800);
}

void CLocalService::CommunityNotices(int command, const void* record, NoticeList& out) const {
  if (command == 1250) {
    auto* rs = new _STRU_COMMUNITY_LIST_RS;
    for (const Community& c : m_communities) {
      if (!IsMember(c, m_i64LoggedIn)) continue;
      auto* item = new _STRU_COMMUNITY_LIST_ITEM;
      item->nCommunityId = c.id;
      item->strName = c.name;
      rs->lstCommunities.Add(item);
    }
    out.emplace_back(rs, 0);
    return;
  }
  int32_t id = 0;
  if (command == 1252) id = static_cast<const _STRU_COMMUNITY_DATA_RQ*>(record)->nCommunityId;
  if (command == 1254) id = static_cast<const _STRU_COMMUNITY_MEMBERS_RQ*>(record)->nCommunityId;
  if (command == 1256) id = static_cast<const _STRU_COMMUNITY_STATE_RQ*>(record)->nCommunityId;
  const Community* c = FindCommunity(id);
  if (!c || !IsMember(*c, m_i64LoggedIn)) return;
  if (command == 1252) {
    auto* rs = new _STRU_COMMUNITY_DATA_RS;
    rs->nCommunityId = c->id;
    rs->strName = c->name;
    rs->wClass = 10006;  // members are sent with the data
    rs->strIntroduction = c->intro;
    rs->strBulletin = c->bulletin;
    rs->i64Owner = c->managers.empty() ? 0 : c->managers[0];
    for (int64_t m : c->managers) rs->lstManagers.Add(m);
    out.emplace_back(rs, 0);
  } else if (command == 1254) {
    auto* rs = new _STRU_COMMUNITY_MEMBERS_RS;
    rs->nCommunityId = c->id;
    rs->wTotal = uint16_t(c->members.size());
    for (int64_t m : c->members) {
      const Account* a = FindAccount(m);
      auto* item = new _STRU_COMMUNITY_MEMBER_ITEM;
      item->i64UserId = m;
      item->strNickName = a ? a->nickName : ImIdText(m);
      item->wFace = uint16_t(a ? a->face : 1);
      item->byRole = 1;
      rs->lstMembers.Add(item);
    }
    out.emplace_back(rs, 0);
  } else {
    auto* rs = new _STRU_STATUS_LIST_RS;
    rs->nCommand = 1257;
    rs->nCommunityId = c->id;
    for (int64_t m : c->members) {
      const Account* a = FindAccount(m);
      auto* item = new _STRU_STATUS_ITEM;
      item->i64UserId = m;
      item->byStatus = m == m_i64LoggedIn ? 2 : (a ? a->status : 0);
      rs->lstStatus.Add(item);
    }
    out.emplace_back(rs, 0);
  }
}

void CLocalService::HandleRequest(int command, const void* record, NoticeList& out) {
  // The client's records are checked before they are read.
  if (command == _STRU_SERVER_INFO_RQ::COMMAND || !RecordMatches(command, static_cast<const _STRU_BASE*>(record)))
    return;
  if (command == 1200) {
    Login(*static_cast<const _STRU_LOGIN_RQ*>(record), out);
    return;
  }
  const Account* own = FindAccount(m_i64LoggedIn);
  if (!own) return;  // nothing but a login before a login
  switch (command) {
    case 650:
      for (int64_t id : static_cast<const _STRU_FRIEND_DETAILS_RQ*>(record)->lstUsers)
        if (_STRU_USER_DETAIL_RS* rs = Details(id)) out.emplace_back(rs, 0);
      break;
    case 1210:
      if (_STRU_USER_DETAIL_RS* rs = Details(static_cast<const _STRU_USER_INFO_RQ*>(record)->i64UserId))
        out.emplace_back(rs, 0);
      break;
    case 655: {
      const Account* a = FindAccount(static_cast<const _STRU_USER_QUERY_RQ*>(record)->i64UserId);
      if (!a) break;
      auto* rs = new _STRU_USER_STATUS_RS;
      rs->i64UserId = a->id;
      rs->byStatus = a->status;
      out.emplace_back(rs, 0);
      break;
    }
    case 602: {
      auto* mine = new _STRU_SIGNATURE_RS;
      mine->i64UserId = own->id;
      mine->strSignature = m_ownSignature;
      out.emplace_back(mine, 0);
      for (const Friend& f : own->friends) {
        const Account* a = FindAccount(f.id);
        if (!a || a->signature.empty()) continue;
        auto* rs = new _STRU_SIGNATURE_RS;
        rs->nCommand = 605;
        rs->i64UserId = a->id;
        rs->strSignature = a->signature;
        out.emplace_back(rs, 0);
      }
      break;
    }
    case 600: {
      m_ownSignature = static_cast<const _STRU_SIGNATURE_RQ*>(record)->strSignature;
      auto* rs = new _STRU_SIGNATURE_RS;
      rs->nCommand = 601;
      rs->byResult = 1;
      rs->i64UserId = own->id;
      rs->strSignature = m_ownSignature;
      out.emplace_back(rs, 0);
      break;
    }
    case 1250:
    case 1252:
    case 1254:
    case 1256:
      CommunityNotices(command, record, out);
      break;
    case 1207:
      Answer(*static_cast<const _STRU_TEXT_CHAT*>(record), out);
      break;
    case 652:
      AnswerCommand(*static_cast<const _STRU_CHAT_COMMAND_ID*>(record), out);
      break;
    default:
      break;
  }
}

}  // namespace corvan
