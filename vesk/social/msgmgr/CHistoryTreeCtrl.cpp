/*
 * Builds the message manager's contact tree and keeps lookups beside the tree control. m_nodes
 * maps every inserted item back to its kind, id and name. m_friendGroups and m_groupOrder hold the
 * friend groups by name and in the order they were added. m_users and m_groups own heap copies of
 * friends and groups, keyed by id. InitTree must run first: AddUser and AddGroup refuse every
 * entry until it sets m_bReady and creates the roots.
 */
#include "CHistoryTreeCtrl.h"

#include <cstdio>

#include "social_resource.h"

namespace {

const char kAllGroups[] = "所有分组";
const char kGroupsRoot[] = "群";
const char* const kFixedFriendGroups[] = {"我的好友", "陌生人", "黑名单/已删除联系人"};

}  // namespace

BEGIN_MESSAGE_MAP(CHistoryTreeCtrl, CPictureTreeCtrl)
  ON_WM_RBUTTONDOWN()
END_MESSAGE_MAP()

CHistoryTreeCtrl::~CHistoryTreeCtrl() {
  // The maps own the copies made with new in AddUser and AddGroup, so only those copies are freed
  // here.
  for (auto& u : m_users) delete u.second;
  for (auto& g : m_groups) delete g.second;
  m_users.clear();
  m_groups.clear();
}

bool CHistoryTreeCtrl::InitTree(IHistoryView* sink) {
  m_pSink = sink;
  SetGlyphs(IDB_TREE_COLLAPSED, IDB_TREE_EXPANDED, RGB(255, 0, 255));
  m_bReady = true;
  // Roots come in this order: the all-groups root with the three fixed friend groups under it,
  // then the groups root. Friend groups added later also go under the all-groups root.
  m_hAll = InsertPictureItem(TVI_ROOT, kAllGroups, IDB_TREE_FOLDER);
  m_nodes[m_hAll] = tagNode{m_hAll, NODE_ALL, 0, kAllGroups};
  for (const char* name : kFixedFriendGroups) AddFriendGroup(name);
  m_hGroups = InsertPictureItem(TVI_ROOT, kGroupsRoot, IDB_TREE_FOLDER);
  m_nodes[m_hGroups] = tagNode{m_hGroups, NODE_GROUPS, 0, kGroupsRoot};
  return true;
}

CHistoryTreeCtrl::tagFriendGroup* CHistoryTreeCtrl::AddFriendGroup(const std::string& name) {
  // A name already present returns its existing group, so AddUser can call this for every friend.
  // A new name is appended to m_groupOrder and starts with a (0) label.
  auto found = m_friendGroups.find(name);
  if (found != m_friendGroups.end()) return &found->second;
  if (!m_hAll) return nullptr;
  HTREEITEM item = InsertPictureItem(m_hAll, (name + "(0)").c_str(), IDB_TREE_FOLDER);
  if (!item) return nullptr;
  tagFriendGroup& group = m_friendGroups[name];
  group.item = item;
  group.name = name;
  group.count = 0;
  m_groupOrder.push_back(name);
  m_nodes[item] = tagNode{item, NODE_FRIEND_GROUP, 0, name};
  return &group;
}

bool CHistoryTreeCtrl::AddUser(const tagUser& user) {
  if (!m_bReady || m_users.count(user.id)) return false;
  tagFriendGroup* group = AddFriendGroup(user.groupName);
  if (!group) return false;
  char text[300];
  // The label is the shown name followed by the id: shown name A with id 1001 gives A(1001).
  snprintf(text, sizeof text, "%s(%lld)", user.shownName.c_str(), static_cast<long long>(user.id));
  HTREEITEM item = InsertFileItem(group->item, text, user.picture.c_str());
  if (!item) return false;
  auto* copy = new tagUser(user);
  copy->item = item;
  m_users[user.id] = copy;
  ++group->count;
  // The group label is rebuilt from the new count, so the third friend added to group G makes it
  // read G(3).
  snprintf(text, sizeof text, "%s(%d)", group->name.c_str(), group->count);
  SetItemText(group->item, text);
  m_nodes[item] = tagNode{item, NODE_USER, user.id, user.shownName};
  return true;
}

bool CHistoryTreeCtrl::AddGroup(const tagGroup& group) {
  if (!m_bReady || !m_hGroups || m_groups.count(group.id)) return false;
  HTREEITEM item = InsertFileItem(m_hGroups, group.name.c_str(), group.picture.c_str());
  if (!item) return false;
  auto* copy = new tagGroup(group);
  copy->item = item;
  m_groups[group.id] = copy;
  char text[64];
  // The groups root's label counts every group held, for example 群(4) after four successful adds.
  snprintf(text, sizeof text, "群(%d)", static_cast<int>(m_groups.size()));
  SetItemText(m_hGroups, text);
  m_nodes[item] = tagNode{item, NODE_GROUP, group.id, group.name};
  return true;
}

CHistoryTreeCtrl::tagUser* CHistoryTreeCtrl::FindUser(int64_t id) {
  auto found = m_users.find(id);
  return found == m_users.end() ? nullptr : found->second;
}

CHistoryTreeCtrl::tagGroup* CHistoryTreeCtrl::FindGroup(int64_t id) {
  auto found = m_groups.find(id);
  return found == m_groups.end() ? nullptr : found->second;
}

const CHistoryTreeCtrl::tagNode* CHistoryTreeCtrl::FindNode(HTREEITEM item) const {
  auto found = m_nodes.find(item);
  return found == m_nodes.end() ? nullptr : &found->second;
}

bool CHistoryTreeCtrl::SelectFriend(int64_t id) {
  tagUser* user = FindUser(id);
  return user && SelectItem(user->item);
}

bool CHistoryTreeCtrl::SelectGroup(int64_t id) {
  tagGroup* group = FindGroup(id);
  return group && SelectItem(group->item);
}

void CHistoryTreeCtrl::ExpandRoot() {
  if (!m_hAll) return;
  Expand(m_hAll, TVE_EXPAND);
  EnsureVisible(m_hAll);
  SelectItem(m_hAll);
}

void CHistoryTreeCtrl::OnRButtonDown(UINT nFlags, CPoint point) {
  HTREEITEM hit = HitTest(point);
  // The menu request is sent synchronously, and only for a click on the item that is already
  // selected, before the base class sees the click.
  if (hit && hit == GetSelectedItem() && m_hNotify) ::SendMessageA(m_hNotify, WM_HISTORY_TREE_MENU, 0, 0);
  CPictureTreeCtrl::OnRButtonDown(nFlags, point);
}
