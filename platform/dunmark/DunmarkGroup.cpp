/*
 * Builds friend groups and groups, and keeps a group's member list. The group owns every entry in
 * it and frees an entry when it is replaced, deleted or when the group is destroyed.
 */
#include "DunmarkGroup.h"

#include <algorithm>

CGroup::CGroup(const std::string& name, uint8_t type) {
  m_oInfo.set_mstrName(name);
  m_oInfo.set_mbyType(type);
}

CCommunity::CCommunity(int32_t id, const std::string& name, uint8_t value) : m_nId(id), m_byType(value) {
  SetName(name);
}

CCommunity::~CCommunity() {
  for (CCommunityMemberInfo* m : m_lstMembers) delete m;
}

CCommunityMemberInfo* CCommunity::GetMemberInfoByIndex(int index) const {
  return index >= 0 && index < int(m_lstMembers.size()) ? m_lstMembers[size_t(index)] : nullptr;
}

CCommunityMemberInfo* CCommunity::GetMemberInfo(int64_t memberId) const {
  for (CCommunityMemberInfo* m : m_lstMembers)
    if (m->GetMemberId() == memberId) return m;
  return nullptr;
}

bool CCommunity::IsAttentionFrd(int64_t userId) const {
  return std::find(m_lstAttention.begin(), m_lstAttention.end(), userId) != m_lstAttention.end();
}

// Either source is enough: an id in the managers list, or a loaded member entry with role 3.
bool CCommunity::IsManager(int64_t userId) const {
  if (std::find(m_lstManagers.begin(), m_lstManagers.end(), userId) != m_lstManagers.end()) return true;
  CCommunityMemberInfo* m = GetMemberInfo(userId);
  return m && m->GetRole() == 3;
}

// An object with an id already listed frees the old one and takes its slot, keeping one entry per
// id. Adding the same pointer again changes nothing, and null is ignored.
void CCommunity::AddMember(CCommunityMemberInfo* member) {
  if (!member) return;
  for (CCommunityMemberInfo*& m : m_lstMembers) {
    if (m->GetMemberId() == member->GetMemberId()) {
      if (m != member) delete m;
      m = member;
      return;
    }
  }
  m_lstMembers.push_back(member);
}

// False when no loaded member has that id; otherwise the entry is freed and removed.
bool CCommunity::DeleteMemberInfo(int64_t memberId) {
  for (auto it = m_lstMembers.begin(); it != m_lstMembers.end(); ++it) {
    if ((*it)->GetMemberId() == memberId) {
      delete *it;
      m_lstMembers.erase(it);
      return true;
    }
  }
  return false;
}
