// The friend list page: the friend, group and recent-contact trees behind
// three tab buttons, filled from the local cache at login and by the main
// panel afterwards. It turns tree events into chats, menus and requests.
#pragma once

#include <VeskAfx.h>

#include <cstdint>
#include <functional>
#include <string>

#include "CTabButton.h"
#include "CUserTreeCtrl.h"
#include "ITreeEventSink.h"
#include "NoticeInfo.h"

class IMainPanelHost;
class ISystemCommunity;
class ISystemMain;

class CUserListDlg : public CDialog, public ITreeEventSink {
  DECLARE_MESSAGE_MAP()
 public:
  // host: what the list asks of the application (kept, not owned).
  explicit CUserListDlg(IMainPanelHost* host, CWnd* pParent = nullptr);
  ~CUserListDlg() override;

  // Where opened items go (the main panel), as if a tray notice was opened.
  void SetNoticeSink(ITrayNotifySink* sink) { m_pNoticeSink = sink; }
  void SetProgramFolder(const std::string& folder) { m_strFolder = folder; }
  // Drops a queued tray notice (type, key) when a group is quit.
  void SetNoticeRemover(std::function<void(int, int64_t)> remover) { m_removeNotice = std::move(remover); }

  void SetOwnId(int64_t id) { m_i64OwnId = id; }
  bool InsertGroup(const char* name);
  int LoadLocalFriends();
  void LoadLocalGroups();
  int LoadRecentContacts();
  bool ClearTrees();
  std::string GetLastGroupName() const { return m_strLastGroupName; }
  // The name a pending group rename replaces (empty for other changes).
  std::string GetLastOldName() const { return m_strLastOldName; }

  CUserTreeCtrl* GetFriendTree() const { return m_pFriendTree; }
  CUserTreeCtrl* GetGroupTree() const { return m_pGroupTree; }
  CUserTreeCtrl* GetRecentTree() const { return m_pRecentTree; }
  void RecalcLayout(int cx, int cy);
  // Selects a tab as a click on its button does.
  void SelectTab(int tabId);

  // ITreeEventSink
  void OnItemOpen(int64_t id, CUserTreeCtrl* tree) override;
  void OnGroupMenu(const char* group, CUserTreeCtrl* tree) override;
  void OnItemMenu(int64_t id, CUserTreeCtrl* tree) override;
  void OnItemButton(int64_t id, int code, CUserTreeCtrl* tree) override;
  void OnItemRenamed(uint8_t kind, const char* newText, const char* oldText, int64_t id) override;
  void OnItemMoved(int64_t id, const char* targetGroup, const char* sourceGroup) override;
  void OnItemHover(int64_t id, const RECT* item, CUserTreeCtrl* tree) override;
  void OnItemLeave() override;

  // Menu commands of the page (also what tests send).
  void OnNewFriendGroup();
  void OnRenameFriendGroup();
  void OnRemarkName();
  // Every context-menu and view-menu command; false when the id is none.
  bool OnMenuCommand(UINT id);
  // The context menus and the tab view menus, prepared (checks, the
  // move-friend entries, the receive mode) as they are shown; tests read them.
  enum EMenu { kGroupItem, kUserItem, kCommentItem, kLastItem, kTabFriend, kTabComment, kTabLastFriend, kMenus };
  CMenu* GetPopup(EMenu menu);
  // tabMenu: the view menu of a tab button (its checks come from the style).
  bool PrepareMenu(EMenu menu, int64_t id, bool tabMenu = false);
  // The user-group entries of the move-friend submenu built last.
  int GetMoveMenuCount() const { return m_nMoveMenuCount; }
  // The answer of the picture query: the show picture's path and the
  // friend's online-time value.
  struct tagPictureAnswer {
    char szPath[MAX_PATH];
    int32_t nValue;
  };
  LRESULT OnShowPictureQuery(const int64_t* id, tagPictureAnswer* answer);

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override {}
  BOOL PreTranslateMessage(MSG* pMsg) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnTabButton();
  void OnTabMenu(UINT tabId);

 private:
  CUserTreeCtrl* CreateTree(UINT id);
  void ShowMenu(EMenu menu, int64_t id, bool tabMenu = false);
  bool OnViewCommand(UINT id);
  void BuildMoveMenu(int64_t id);
  void MoveFriendTo(UINT command);
  void OpenAddFriendDialog(int64_t id);
  void SetReceiveMode(UINT command);
  void QuitGroup();
  void DeleteFriend();
  void RemoveRecent();
  void ClearRecent();
  void ToggleOnlineOnly();

  ISystemMain* SystemMain() const;
  ISystemCommunity* SystemCommunity() const;

  IMainPanelHost* m_pHost = nullptr;
  CUserTreeCtrl* m_pFriendTree = nullptr;
  CUserTreeCtrl* m_pGroupTree = nullptr;
  CUserTreeCtrl* m_pRecentTree = nullptr;
  CTabButton m_tabFriends, m_tabGroups, m_tabRecent;
  int64_t m_i64OwnId = 0;
  std::string m_strLastGroupName;
  std::string m_strLastOldName;
  CMenu m_menus[kMenus];
  int m_nMoveMenuCount = 0;
  std::string m_strFolder;
  ITrayNotifySink* m_pNoticeSink = nullptr;
  std::function<void(int, int64_t)> m_removeNotice;
};
