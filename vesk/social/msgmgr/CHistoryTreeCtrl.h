// The message manager's contact tree: the root "所有分组" with the friend
// groups and their friends, and the root "群" with the user's groups. It
// remembers what each node stands for, shows a friend's or group's history
// through IHistoryView when selected by the dialog, and asks the dialog for
// the context menu (WM_USER+221) on a right click on the selected node.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "CPictureTreeCtrl.h"

enum { WM_HISTORY_TREE_MENU = WM_USER + 221 };

// What the tree asks of the dialog.
class IHistoryView {
 public:
  virtual ~IHistoryView() = default;
  virtual void ShowChatHistory(int64_t peerId) = 0;
  virtual void ShowCommHistory(int64_t groupId) = 0;
};

class CHistoryTreeCtrl : public CPictureTreeCtrl {
  DECLARE_MESSAGE_MAP()
 public:
  enum ENodeKind { NODE_FRIEND_GROUP = 1, NODE_USER = 2, NODE_GROUP = 3, NODE_ALL = 5, NODE_GROUPS = 6 };
  struct tagNode {
    HTREEITEM item = nullptr;
    int kind = 0;
    int64_t id = 0;
    std::string name;
  };
  struct tagFriendGroup {
    HTREEITEM item = nullptr;
    std::string name;
    int count = 0;
  };
  struct tagUser {
    HTREEITEM item = nullptr;
    std::string groupName;
    int64_t id = 0;
    std::string shownName, picture;
    int32_t lastTime = 0;
  };
  struct tagGroup {
    HTREEITEM item = nullptr;
    int64_t id = 0;
    std::string name, picture;
    int32_t lastTime = 0;
  };

  ~CHistoryTreeCtrl() override;

  bool InitTree(IHistoryView* sink);
  tagFriendGroup* AddFriendGroup(const std::string& name);
  bool AddUser(const tagUser& user);
  bool AddGroup(const tagGroup& group);
  tagUser* FindUser(int64_t id);
  tagGroup* FindGroup(int64_t id);
  const tagNode* FindNode(HTREEITEM item) const;
  bool SelectFriend(int64_t id);
  bool SelectGroup(int64_t id);
  void ExpandRoot();
  void SetNotifyWnd(HWND wnd) { m_hNotify = wnd; }

  HTREEITEM GetAllRoot() const { return m_hAll; }
  HTREEITEM GetGroupRoot() const { return m_hGroups; }
  const std::map<std::string, tagFriendGroup>& GetFriendGroups() const { return m_friendGroups; }
  const std::map<int64_t, tagUser*>& GetUsers() const { return m_users; }
  const std::map<int64_t, tagGroup*>& GetGroups() const { return m_groups; }
  // The friend groups in the order they were added.
  const std::vector<std::string>& GetFriendGroupOrder() const { return m_groupOrder; }

 protected:
  afx_msg void OnRButtonDown(UINT nFlags, CPoint point);

 private:
  IHistoryView* m_pSink = nullptr;
  bool m_bReady = false;
  HTREEITEM m_hAll = nullptr, m_hGroups = nullptr;
  std::map<HTREEITEM, tagNode> m_nodes;
  std::map<std::string, tagFriendGroup> m_friendGroups;
  std::vector<std::string> m_groupOrder;
  std::map<int64_t, tagUser*> m_users;
  std::map<int64_t, tagGroup*> m_groups;
  HWND m_hNotify = nullptr;
};
