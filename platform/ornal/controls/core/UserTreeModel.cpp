/*
 * Keeps the tree's groups and items in two vectors and turns them into drawable rows. Groups are
 * placed by GroupOrderClass when they are inserted; items stay in insertion order and are sorted
 * per group only inside BuildRows, by ItemBefore under the current sort, name type and filter.
 * Items refer to their group by name, so renaming or deleting a group walks every item. Rows hold
 * indices into both vectors, which inserting or deleting shifts, so rows must be rebuilt after
 * each change.
 */
#include "UserTreeModel.h"

#include <algorithm>

namespace {
// "我的好友", "陌生人", "黑名单" in GBK.
const char kMyFriends[] = "\xCE\xD2\xB5\xC4\xBA\xC3\xD3\xD1";
const char kStrangers[] = "\xC4\xB0\xC9\xFA\xC8\xCB";
const char kBlackList[] = "\xBA\xDA\xC3\xFB\xB5\xA5";
}  // namespace

// Lower ranks sort first: 2 gives 0, 4 gives 1, 3 gives 2, 1 gives 3, and 0 or any unknown value
// gives 4.
int PresenceRank(uint8_t status) {
  switch (status) {
    case 2: return 0;
    case 4: return 1;
    case 3: return 2;
    case 1: return 3;
    default: return 4;
  }
}

// Invisible (1) counts as off-line here, so it is neither counted on-line nor kept by the on-line
// filter.
bool IsOnlinePresence(uint8_t status) { return status >= 2 && status <= 4; }

int GroupOrderClass(const std::string& name) {
  if (name == kMyFriends) return 0;
  if (name == kStrangers) return 2;
  if (name == kBlackList) return 3;
  return 1;
}

int CUserTreeModel::FindGroup(const std::string& name) const {
  for (size_t i = 0; i < m_groups.size(); ++i)
    if (m_groups[i].name == name) return static_cast<int>(i);
  return -1;
}

// Example: with groups [friends, Work, strangers], inserting Club (class 1) walks past friends (0)
// and Work (1), stops at strangers (2), lands at index 2 and pushes strangers to 3.
int CUserTreeModel::EnsureGroup(const std::string& name) {
  int found = FindGroup(name);
  if (found >= 0) return found;
  int cls = GroupOrderClass(name);
  // Insert after every group whose class is not greater: own groups keep
  // their arrival order, the fixed ones their fixed places.
  size_t at = 0;
  while (at < m_groups.size() && GroupOrderClass(m_groups[at].name) <= cls) ++at;
  tagUserTreeGroup g;
  g.name = name;
  m_groups.insert(m_groups.begin() + at, g);
  return static_cast<int>(at);
}

bool CUserTreeModel::InsertGroup(const std::string& name) {
  if (FindGroup(name) >= 0) return false;
  EnsureGroup(name);
  return true;
}

bool CUserTreeModel::DeleteGroup(const std::string& name) {
  int g = FindGroup(name);
  if (g < 0) return false;
  // Every item of the group is erased with it, so their ids no longer reach FindItem.
  m_items.erase(std::remove_if(m_items.begin(), m_items.end(),
                               [&](const tagUserTreeItem& it) { return it.group == name; }),
                m_items.end());
  m_groups.erase(m_groups.begin() + g);
  if (m_currentGroup == name) m_currentGroup.clear();
  return true;
}

bool CUserTreeModel::RenameGroup(const std::string& oldName, const std::string& newName) {
  int g = FindGroup(oldName);
  // Refused when the old name is absent, the new one is empty or is already a group; the renamed
  // group keeps its position in the vector.
  if (g < 0 || newName.empty() || FindGroup(newName) >= 0) return false;
  m_groups[g].name = newName;
  for (auto& it : m_items)
    if (it.group == oldName) it.group = newName;
  if (m_currentGroup == oldName) m_currentGroup = newName;
  return true;
}

// flag points at one bool member of the group, so the three setters share one lookup.
bool CUserTreeModel::SetGroupFlag(const std::string& name, bool tagUserTreeGroup::*flag, bool value) {
  int g = FindGroup(name);
  if (g < 0) return false;
  m_groups[g].*flag = value;
  return true;
}

bool CUserTreeModel::SetGroupHidden(const std::string& name, bool hidden) {
  return SetGroupFlag(name, &tagUserTreeGroup::hidden, hidden);
}

bool CUserTreeModel::SetGroupExpanded(const std::string& name, bool expanded) {
  return SetGroupFlag(name, &tagUserTreeGroup::expanded, expanded);
}

bool CUserTreeModel::SetGroupSuppressed(const std::string& name, bool suppressed) {
  return SetGroupFlag(name, &tagUserTreeGroup::suppressed, suppressed);
}

int CUserTreeModel::FindItemIndex(int64_t id) const {
  for (size_t i = 0; i < m_items.size(); ++i)
    if (m_items[i].id == id) return static_cast<int>(i);
  return -1;
}

const tagUserTreeItem* CUserTreeModel::FindItem(int64_t id) const {
  int i = FindItemIndex(id);
  return i < 0 ? nullptr : &m_items[i];
}

// A known id is replaced wholesale, its group included, but a pending flash survives: flashing
// becomes old or new. The old group stays even if this empties it.
void CUserTreeModel::InsertItem(const tagUserTreeItem& item) {
  EnsureGroup(item.group);
  int i = FindItemIndex(item.id);
  if (i < 0) {
    m_items.push_back(item);
    return;
  }
  bool flashing = m_items[i].flashing;
  m_items[i] = item;
  m_items[i].flashing = flashing || item.flashing;
}

// Unlike InsertItem, the item keeps its group and flash state, and an update time of 0 keeps the
// stored time; every other field takes the new value.
bool CUserTreeModel::UpdateItem(const tagUserTreeItem& item) {
  int i = FindItemIndex(item.id);
  if (i < 0) return false;
  std::string group = m_items[i].group;
  bool flashing = m_items[i].flashing;
  uint32_t time = m_items[i].time;
  m_items[i] = item;
  m_items[i].group = group;  // an update never moves an item
  m_items[i].flashing = flashing;
  if (item.time == 0) m_items[i].time = time;
  return true;
}

bool CUserTreeModel::DeleteItem(int64_t id) {
  int i = FindItemIndex(id);
  if (i < 0) return false;
  m_items.erase(m_items.begin() + i);
  // Clearing the current id keeps GetCurrent from naming a deleted item.
  if (m_current == id) m_current = 0;
  return true;
}

bool CUserTreeModel::MoveItem(int64_t id, const std::string& group) {
  int i = FindItemIndex(id);
  // An empty group name is refused; an unknown name creates the group in its ordered place.
  if (i < 0 || group.empty()) return false;
  EnsureGroup(group);
  m_items[i].group = group;
  return true;
}

bool CUserTreeModel::SetStatus(int64_t id, uint8_t status) {
  int i = FindItemIndex(id);
  if (i < 0) return false;
  m_items[i].status = status;
  return true;
}

bool CUserTreeModel::SetFlash(int64_t id, bool flash) {
  int i = FindItemIndex(id);
  if (i < 0) return false;
  m_items[i].flashing = flash;
  return true;
}

bool CUserTreeModel::SetRemark(int64_t id, const std::string& remark) {
  int i = FindItemIndex(id);
  if (i < 0) return false;
  m_items[i].remarkName = remark;
  return true;
}

bool CUserTreeModel::SetSignature(int64_t id, const std::string& signature) {
  int i = FindItemIndex(id);
  if (i < 0) return false;
  m_items[i].signature = signature;
  return true;
}

bool CUserTreeModel::SetCustomFace(int64_t id, const std::string& file) {
  int i = FindItemIndex(id);
  if (i < 0) return false;
  m_items[i].customFace = true;
  m_items[i].customFaceFile = file;
  return true;
}

void CUserTreeModel::Clear() {
  m_items.clear();
  m_groups.clear();
  m_current = 0;
  m_currentGroup.clear();
}

// Name type 0: remark, else nickname. Any other type: nickname, else remark, which may be empty as
// well.
std::string CUserTreeModel::DisplayName(const tagUserTreeItem& item) const {
  if (m_nameType == 0 && !item.remarkName.empty()) return item.remarkName;
  if (!item.nickName.empty()) return item.nickName;
  return item.remarkName;
}

void CUserTreeModel::CountGroup(int group, int& online, int& total) const {
  online = total = 0;
  // An index out of range, such as FindGroup's -1, yields 0 on-line of 0.
  if (group < 0 || group >= static_cast<int>(m_groups.size())) return;
  for (const auto& it : m_items) {
    if (it.group != m_groups[group].name) continue;
    ++total;
    if (IsOnlinePresence(it.status)) ++online;
  }
}

// Strict order for stable_sort: the chosen key first (time descending or presence rank), then
// display name as raw bytes, then id, so two distinct items never tie. kSortByName goes straight
// to the name.
bool CUserTreeModel::ItemBefore(const tagUserTreeItem& a, const tagUserTreeItem& b) const {
  if (m_sort == kSortByTime && a.time != b.time) return a.time > b.time;  // newest first
  if (m_sort == kSortByStatus && PresenceRank(a.status) != PresenceRank(b.status))
    return PresenceRank(a.status) < PresenceRank(b.status);
  std::string na = DisplayName(a), nb = DisplayName(b);
  if (na != nb) return na < nb;  // GBK byte order: pinyin order for common characters
  return a.id < b.id;
}

// Per group: a suppressed group adds nothing; a shown node adds its own row (item -1), then its
// items at indent 1 only while expanded. A hidden node adds no row, yet its items always follow at
// indent 0 whatever expanded says. The on-line filter keeps comment items.
std::vector<tagUserTreeRow> CUserTreeModel::BuildRows() const {
  std::vector<tagUserTreeRow> rows;
  for (size_t g = 0; g < m_groups.size(); ++g) {
    const tagUserTreeGroup& group = m_groups[g];
    if (group.suppressed) continue;
    if (!group.hidden) rows.push_back({static_cast<int>(g), -1, 0});
    if (!group.expanded && !group.hidden) continue;
    std::vector<int> members;
    for (size_t i = 0; i < m_items.size(); ++i) {
      const tagUserTreeItem& it = m_items[i];
      if (it.group != group.name) continue;
      if (m_onlineOnly && !it.isComment && !IsOnlinePresence(it.status)) continue;
      members.push_back(static_cast<int>(i));
    }
    std::stable_sort(members.begin(), members.end(),
                     [&](int a, int b) { return ItemBefore(m_items[a], m_items[b]); });
    for (int i : members) rows.push_back({static_cast<int>(g), i, group.hidden ? 0 : 1});
  }
  return rows;
}

// Reports whether any item still has a pending flash.
bool CUserTreeModel::AnyFlashing() const {
  for (const auto& it : m_items)
    if (it.flashing) return true;
  return false;
}
