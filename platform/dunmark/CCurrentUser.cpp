/*
 * Keeps the logged-in user's friend groups, users and communities in vectors of owned pointers.
 * The Add methods take ownership: they free a duplicate entry, or a member they do not keep.
 * Lookups scan by numeric id or by byte-exact group name. Index order is a friends-first copy of
 * the user list, built lazily; every change to users or their groups must call InvalidateOrder, or
 * GetUserByIndex returns stale or freed pointers.
 */
#include "CCurrentUser.h"

#include <algorithm>
#include <cstring>

#include "ImIdText.h"

namespace {
// Returns false for a null group or a null name, so callers can pass a user's group pointer even
// when the user has none.
bool SameName(const CGroup* g, const char* name) {
  return g && name && g->GetGroupInfo()->get_mstrName() == name;
}
}  // namespace

CCurrentUser::CCurrentUser() {}

CCurrentUser::~CCurrentUser() { clear_All(); }

// Frees every user, group and community. The own info, configuration, level and area names are
// left as they are.
void CCurrentUser::clear_All() {
  for (CUser* u : m_lstUsers) delete u;
  for (CGroup* g : m_lstGroups) delete g;
  for (CCommunity* c : m_lstCommunities) delete c;
  m_lstUsers.clear();
  m_lstGroups.clear();
  m_lstCommunities.clear();
  m_oTmpState.Clear();
  m_oAdverts.Clear();
  InvalidateOrder();
}

std::string CCurrentUser::GetUserArea(int index) const {
  if (index < 0 || index >= static_cast<int>(m_lstAreas.size())) return std::string();
  return m_lstAreas[index];
}

// Returns the first match. groupedOnly hides users known only as community members, that is, users
// without a group pointer.
CUser* CCurrentUser::FindUser(int64_t id, bool groupedOnly) const {
  for (CUser* u : m_lstUsers)
    if (u->GetUserId() == id && (!groupedOnly || u->GetGroupPtr())) return u;
  return nullptr;
}

CUser* CCurrentUser::GetAUser(const char* idText) const { return FindUser(ImIdFromText(idText), true); }
CUser* CCurrentUser::GetUser(int64_t userId) const { return FindUser(userId, true); }
CFriendUser* CCurrentUser::GetAFriend(const char* idText) const {
  CUser* u = GetAUser(idText);
  return u ? u->GetFriendUser() : nullptr;
}
CUser* CCurrentUser::GetUserFromAll(const char* idText) const { return FindUser(ImIdFromText(idText), false); }
CFriendUser* CCurrentUser::GetFriendFromAll(const char* idText) const {
  CUser* u = GetUserFromAll(idText);
  return u ? u->GetFriendUser() : nullptr;
}

// The stable partition puts users for which IsInFriend holds first and keeps the order they were
// added. For example, added A (friend), B (stranger), C (friend) gives A, C, B.
void CCurrentUser::RebuildOrder() const {
  m_lstOrder = m_lstUsers;
  std::stable_partition(m_lstOrder.begin(), m_lstOrder.end(), [](CUser* u) { return u->IsInFriend(); });
  m_bOrderValid = true;
}

CUser* CCurrentUser::GetUserByIndex(int index) const {
  if (!m_bOrderValid) RebuildOrder();
  return index >= 0 && index < int(m_lstOrder.size()) ? m_lstOrder[size_t(index)] : nullptr;
}

int CCurrentUser::GetFriendCount() const {
  return int(std::count_if(m_lstUsers.begin(), m_lstUsers.end(), [](CUser* u) { return u->IsInFriend(); }));
}

// Reads each friend's status through GetFriendUser, so every friend is expected to have a friend
// entry.
std::vector<int64_t> CCurrentUser::GetOnlineUserList() const {
  std::vector<int64_t> ids;
  for (CUser* u : m_lstUsers)
    if (u->IsInFriend() && u->GetFriendUser()->GetUserPrimaryInfo()->GetStatus() != 0)
      ids.push_back(u->GetUserId());
  return ids;
}

CGroup* CCurrentUser::GetGroupByIndex(int index) const {
  return index >= 0 && index < int(m_lstGroups.size()) ? m_lstGroups[size_t(index)] : nullptr;
}

CGroup* CCurrentUser::GetGroupByName(const char* name) const {
  for (CGroup* g : m_lstGroups)
    if (SameName(g, name)) return g;
  return nullptr;
}

CCommunity* CCurrentUser::GetCommunityByID(int32_t id) const {
  for (CCommunity* c : m_lstCommunities)
    if (c->GetCommunityId() == id) return c;
  return nullptr;
}

CCommunity* CCurrentUser::GetCommunityByIndex(int index) const {
  return index >= 0 && index < int(m_lstCommunities.size()) ? m_lstCommunities[size_t(index)] : nullptr;
}

bool CCurrentUser::IsBlackList(const char* idText) const {
  CUser* u = GetAUser(idText);
  return u && u->IsInBlackList();
}
bool CCurrentUser::IsFriend(const char* idText) const {
  CUser* u = GetAUser(idText);
  return u && u->IsInFriend();
}
bool CCurrentUser::IsStranger(const char* idText) const {
  CUser* u = GetAUser(idText);
  return u && u->IsInStranger();
}

// An empty or null name returns null and creates nothing. The group kind is derived from the name,
// so a fixed group's name gets its fixed kind.
CGroup* CCurrentUser::GroupOrCreate(const char* name) {
  if (!name || !*name) return nullptr;
  CGroup* g = GetGroupByName(name);
  if (!g) {
    g = new CGroup(name, Dunmark_GroupKindOf(name));
    m_lstGroups.push_back(g);
  }
  return g;
}

// An id that already has a group is refused and the entry freed. An id known only as a community
// member is given the group instead, and the existing object is kept.
CUser* CCurrentUser::AddUser(CFriendUser* friendUser, const char* groupName) {
  if (!friendUser) return nullptr;
  CGroup* group = GroupOrCreate(groupName && *groupName ? groupName : DUNMARK_GROUP_FRIENDS);
  CUser* known = FindUser(friendUser->GetUserPrimaryInfo()->GetUserId(), false);
  if (known) {
    if (known->GetGroupPtr()) {
      delete friendUser;
      return nullptr;
    }
    // Known only as a group member: it now joins the friend group.
    known->SetGroupPtr(group);
    delete friendUser;
    InvalidateOrder();
    return known;
  }
  CUser* user = new CUser(friendUser, group);
  m_lstUsers.push_back(user);
  InvalidateOrder();
  return user;
}

// The user is found or created first. The member info is then handed to its community only when
// addMember is set and the community is known; in every other case it is freed.
CUser* CCurrentUser::AddUser(CFriendUser* friendUser, CCommunityMemberInfo* member, bool addMember) {
  if (!friendUser) {
    delete member;
    return nullptr;
  }
  CUser* user = FindUser(friendUser->GetUserPrimaryInfo()->GetUserId(), false);
  if (user) {
    delete friendUser;
  } else {
    user = new CUser(friendUser, nullptr);
    m_lstUsers.push_back(user);
    InvalidateOrder();
  }
  CCommunity* community = member ? GetCommunityByID(member->GetCommunityId()) : nullptr;
  if (member && addMember && community)
    community->AddMember(member);
  else
    delete member;
  return user;
}

CUser* CCurrentUser::AddStranger(CFriendUser* friendUser) {
  return AddUser(friendUser, DUNMARK_GROUP_STRANGERS);
}

// Duplicate names are matched byte for byte. On refusal the group is freed, so the caller must not
// use it afterwards.
bool CCurrentUser::AddGroup(CGroup* group) {
  if (!group) return false;
  if (GetGroupByName(group->GetGroupInfo()->get_mstrName().c_str())) {
    delete group;
    return false;
  }
  m_lstGroups.push_back(group);
  return true;
}

bool CCurrentUser::AddCommunity(CCommunity* community) {
  if (!community) return false;
  if (GetCommunityByID(community->GetCommunityId())) {
    delete community;
    return false;
  }
  m_lstCommunities.push_back(community);
  return true;
}

// Only the first user with the id is checked. If a group name is given and does not match, the
// result is false without searching further. When deleteObject is false, the caller takes over the
// object.
bool CCurrentUser::DelUser(const char* groupName, const char* idText, bool deleteObject) {
  int64_t id = ImIdFromText(idText);
  for (auto it = m_lstUsers.begin(); it != m_lstUsers.end(); ++it) {
    CUser* u = *it;
    if (u->GetUserId() != id) continue;
    if (groupName && *groupName && !SameName(u->GetGroupPtr(), groupName)) return false;
    m_lstUsers.erase(it);
    if (deleteObject) delete u;
    InvalidateOrder();
    return true;
  }
  return false;
}

bool CCurrentUser::DelCommunity(int32_t id) {
  for (auto it = m_lstCommunities.begin(); it != m_lstCommunities.end(); ++it) {
    if ((*it)->GetCommunityId() == id) {
      delete *it;
      m_lstCommunities.erase(it);
      return true;
    }
  }
  return false;
}

// Only user-made groups (kind OTHER) can be deleted. The friends group is fetched or created
// before the move, so its users always have a target group.
bool CCurrentUser::DeleteFriendGroup(const char* name) {
  CGroup* group = GetGroupByName(name);
  if (!group || group->GetGroupInfo()->get_mbyType() != GROUP_KIND_OTHER) return false;
  CGroup* friends = GroupOrCreate(DUNMARK_GROUP_FRIENDS);
  for (CUser* u : m_lstUsers)
    if (u->GetGroupPtr() == group) u->SetGroupPtr(friends);
  m_lstGroups.erase(std::find(m_lstGroups.begin(), m_lstGroups.end(), group));
  delete group;
  InvalidateOrder();
  return true;
}

bool CCurrentUser::ChgFriendtoGroup(const char* oldGroup, CFriendUser* friendUser, const char* newGroup) {
  if (!friendUser) return false;
  CUser* user = FindUser(friendUser->GetUserPrimaryInfo()->GetUserId(), false);
  if (!user || user->GetFriendUser() != friendUser) return false;
  // A user with no group skips the old-group check, so a community-only user can be moved in.
  if (oldGroup && *oldGroup && user->GetGroupPtr() && !SameName(user->GetGroupPtr(), oldGroup)) return false;
  CGroup* target = GroupOrCreate(newGroup && *newGroup ? newGroup : DUNMARK_GROUP_FRIENDS);
  user->SetGroupPtr(target);
  InvalidateOrder();
  return true;
}

// Only a user without a group, or one in the strangers group, is moved. Any other user is left
// where it is.
bool CCurrentUser::ChgTempToGroup(const char* idText, const char* groupName) {
  CUser* user = GetUserFromAll(idText);
  if (!user || !(user->GetGroupPtr() == nullptr || user->IsInStranger())) return false;
  user->SetGroupPtr(GroupOrCreate(groupName && *groupName ? groupName : DUNMARK_GROUP_FRIENDS));
  InvalidateOrder();
  return true;
}
