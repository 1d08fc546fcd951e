// What Ornal's user tree holds and in which order it shows it, without any
// window: group nodes with their users (or groups, in the group and recent
// trees), presence, flashing, sorting, the on-line filter and the current
// item. CUserTreeCtrl draws the rows this model lays out.
//
// Group order: "我的好友" first, then the user's own groups in the order they
// were inserted, then "陌生人" and "黑名单" last, whatever order names arrive
// in (the cached lists come before the server's). Inserting an id that is
// already present replaces its item, so loading a list twice adds no rows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct tagUserTreeItem {
  int64_t id = 0;
  std::string group;
  bool customFace = false;
  int face = 0;
  std::string customFaceFile;
  std::string nickName;
  std::string remarkName;
  std::string signature;
  uint8_t status = 0;  // 0 off-line, 1 invisible, 2 on-line, 3 away, 4 busy
  bool flagA = false;  // passed through from the controller (camera)
  bool flagB = false;
  bool isComment = false;  // a group (community) item
  uint32_t time = 0;       // last contact, seconds since 1970
  bool flashing = false;
};

struct tagUserTreeGroup {
  std::string name;
  bool hidden = false;    // the node row is not drawn (its items are)
  bool expanded = true;
  bool suppressed = false;  // neither the node nor its items are drawn
};

// One drawn row: a group node (item < 0) or an item of a group.
struct tagUserTreeRow {
  int group = -1;
  int item = -1;
  int indent = 0;
};

enum EUserTreeSort { kSortByStatus = 0, kSortByName = 1, kSortByTime = 2 };

class CUserTreeModel {
 public:
  // Group nodes.
  bool InsertGroup(const std::string& name);  // false when it exists
  bool DeleteGroup(const std::string& name);  // its items go with it
  bool RenameGroup(const std::string& oldName, const std::string& newName);
  bool SetGroupHidden(const std::string& name, bool hidden);
  bool SetGroupExpanded(const std::string& name, bool expanded);
  bool SetGroupSuppressed(const std::string& name, bool suppressed);
  int FindGroup(const std::string& name) const;
  const std::vector<tagUserTreeGroup>& Groups() const { return m_groups; }

  // Items. InsertItem creates a missing group (in its ordered place).
  void InsertItem(const tagUserTreeItem& item);
  bool UpdateItem(const tagUserTreeItem& item);  // false when the id is absent
  bool DeleteItem(int64_t id);
  bool MoveItem(int64_t id, const std::string& group);
  bool SetStatus(int64_t id, uint8_t status);
  bool SetFlash(int64_t id, bool flash);
  bool SetRemark(int64_t id, const std::string& remark);
  bool SetSignature(int64_t id, const std::string& signature);
  bool SetCustomFace(int64_t id, const std::string& file);  // the item shows that custom face
  const tagUserTreeItem* FindItem(int64_t id) const;
  const std::vector<tagUserTreeItem>& Items() const { return m_items; }
  void Clear();

  // Presentation.
  void SetSort(EUserTreeSort sort) { m_sort = sort; }
  void SetOnlineOnly(bool only) { m_onlineOnly = only; }
  void SetNameType(int type) { m_nameType = type; }  // 0 remark first, 1 nickname
  std::string DisplayName(const tagUserTreeItem& item) const;
  // "name (on-line/total)" counts of a group node.
  void CountGroup(int group, int& online, int& total) const;
  // Rows in drawing order.
  std::vector<tagUserTreeRow> BuildRows() const;
  bool AnyFlashing() const;

  // The current item (0 = none) and the current group node.
  void SetCurrent(int64_t id) { m_current = id; m_currentGroup.clear(); }
  void SetCurrentGroup(const std::string& name) { m_current = 0; m_currentGroup = name; }
  int64_t GetCurrent() const { return m_current; }
  const std::string& GetCurrentGroup() const { return m_currentGroup; }

 private:
  int FindItemIndex(int64_t id) const;
  int EnsureGroup(const std::string& name);
  bool SetGroupFlag(const std::string& name, bool tagUserTreeGroup::*flag, bool value);
  bool ItemBefore(const tagUserTreeItem& a, const tagUserTreeItem& b) const;

  std::vector<tagUserTreeGroup> m_groups;
  std::vector<tagUserTreeItem> m_items;
  EUserTreeSort m_sort = kSortByStatus;
  bool m_onlineOnly = false;
  int m_nameType = 0;
  int64_t m_current = 0;
  std::string m_currentGroup;
};

// Rank of a presence for sorting: on-line, busy, away, invisible, off-line.
int PresenceRank(uint8_t status);
// Whether a presence counts as on-line in the group counts and the filter.
bool IsOnlinePresence(uint8_t status);
// Place of a group name in the fixed order: 0 "我的好友", 1 own groups,
// 2 "陌生人", 3 "黑名单".
int GroupOrderClass(const std::string& name);
