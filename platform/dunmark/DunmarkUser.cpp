/*
 * Implements the data-folder setting, the group kind of a name and the user classes. It covers the
 * own data file kept through the flat XML helpers, the password wiped on replacement and
 * destruction, and node checks derived from the friend group's kind.
 */
#include "DunmarkUser.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "DunmarkGroup.h"
#include "FlatXmlFile.h"
#include "ImIdText.h"

namespace {
std::string g_dataFolder = ".";
}  // namespace

// Null or empty falls back to the current folder ".".
void Dunmark_SetDataFolder(const char* folder) { g_dataFolder = folder && *folder ? folder : "."; }
std::string Dunmark_GetDataFolder() { return g_dataFolder; }

// Exact, case-sensitive match against the three fixed names; anything else, null included, is a
// user-made group.
unsigned char Dunmark_GroupKindOf(const char* name) {
  std::string n = name ? name : "";
  if (n == DUNMARK_GROUP_FRIENDS) return GROUP_KIND_FRIENDS;
  if (n == DUNMARK_GROUP_STRANGERS) return GROUP_KIND_STRANGERS;
  if (n == DUNMARK_GROUP_BLACKLIST) return GROUP_KIND_BLACKLIST;
  return GROUP_KIND_OTHER;
}

CUserPrimaryInfo::CUserPrimaryInfo()
    : m_i64Id(0), m_strId("0"), m_byStatus(0), m_nFace(10000), m_byCustomFace(0),
      m_byShowPicture(0), m_byAddPolicy(0), m_byCamera(0), m_byStrangerLimit(0),
      m_nStatusValue(0), m_nValue(0), m_nLatestSysMsg(0), m_nLastReadSysMsg(0),
      m_nAppraiseTime(0), m_bEmotionPending(false) {}

void CUserPrimaryInfo::SetUserId(int64_t id) {
  m_i64Id = id;
  m_strId = ImIdText(id);
}

// The id text, not the number, names the folder, so SetUserId must come first; off Windows each
// backslash becomes '/'.
std::string CUserPrimaryInfo::OpenUserDirectory(const std::string& baseFolder) {
  std::string folder = baseFolder + "\\Users\\" + m_strId;
#if !defined(_WIN32)
  std::replace(folder.begin(), folder.end(), '\\', '/');
#endif
  return dunmark::MakeFolders(folder) ? folder : std::string();
}

bool CUserPrimaryInfo::LoadXML() {
  dunmark::ValueMap values;
  // An unset path or unreadable file returns false, but a file that parses to nothing returns
  // true. Missing keys keep current values, and atol turns a non-numeric value into 0.
  if (m_strXmlPath.empty() || !dunmark::ReadFlatXmlFile(m_strXmlPath, values)) return false;
  auto number = [&](const char* key, int32_t def) {
    auto it = values.find(key);
    return it == values.end() ? def : int32_t(atol(it->second.c_str()));
  };
  m_nLastReadSysMsg = number("LastReadSysMsg", m_nLastReadSysMsg);
  m_nAppraiseTime = number("AppraiseTime", m_nAppraiseTime);
  return true;
}

bool CUserPrimaryInfo::SavaXML() {
  if (m_strXmlPath.empty()) return false;
  dunmark::ValueMap values;
  values["UserId"] = m_strId;
  values["LastReadSysMsg"] = std::to_string(m_nLastReadSysMsg);
  values["AppraiseTime"] = std::to_string(m_nAppraiseTime);
  return dunmark::WriteFlatXmlFile(m_strXmlPath, "UserData", values);
}

// Writes through a volatile pointer so the zeroing is not dropped as a dead store before the
// string is cleared.
static void Wipe(std::string& s) {
  volatile char* p = s.empty() ? nullptr : &s[0];
  for (size_t i = 0; p && i < s.size(); ++i) p[i] = 0;
  s.clear();
}

CUserInfo::~CUserInfo() { Wipe(m_strPassword); }

void CUserInfo::SetUserPwd(const std::string& password) {
  Wipe(m_strPassword);
  m_strPassword = password;
}

CFriendUser::CFriendUser(int64_t id, const std::string& nickName, int32_t face) {
  GetUserPrimaryInfo()->SetUserId(id);
  GetUserPrimaryInfo()->SetNickName(nickName);
  GetUserPrimaryInfo()->SetFace(face);
}

CUser::~CUser() { delete m_pFriend; }

// 0 for a node without a friend entry.
int64_t CUser::GetUserId() const { return m_pFriend ? m_pFriend->GetUserPrimaryInfo()->GetUserId() : 0; }

int CUser::GroupKind() const { return m_pGroup ? m_pGroup->GetGroupInfo()->get_mbyType() : -1; }
bool CUser::IsInStranger() const { return GroupKind() == GROUP_KIND_STRANGERS; }
bool CUser::IsInBlackList() const { return GroupKind() == GROUP_KIND_BLACKLIST; }
// User-made groups keep the default kind, so they count as friends too.
bool CUser::IsInFriend() const {
  return GroupKind() == GROUP_KIND_FRIENDS || GroupKind() == GROUP_KIND_OTHER;
}
// -1 (no group) is excluded, so a user known only as a group member is in no user group.
bool CUser::IsInUserGroup() const { return GroupKind() >= 0 && GroupKind() != GROUP_KIND_BLACKLIST; }
