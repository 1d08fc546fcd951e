// The message manager "消息管理器": the contact tree of the local contact
// store on the left, on the right either a contact list or the history view
// (Hestel's view, 30 messages a page, the newest page first). The user reads,
// searches, deletes, exports (".imbf") and imports the stored history. The
// controller makes it once and selects a friend's or group's history in it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <VeskAfx.h>

#include "CHistoryTreeCtrl.h"
#include "CMsgViewListCtrl.h"
#include "IHtmlCtrlWndSink.h"
#include "ImChatRecords.h"
#include "SocialLinks.h"
#include "social_resource.h"

class CHtmlCtrlWnd;

class CMSGManagerDlg : public CDialog, public IHistoryView, public IHtmlCtrlWndSink {
  DECLARE_MESSAGE_MAP()
 public:
  enum { IDD = IDD_MSG_MANAGER };
  explicit CMSGManagerDlg(const tagSocialLinks& links, CWnd* pParent = nullptr);
  ~CMSGManagerDlg() override;

  // False when its initialisation failed (no own user data): the window is
  // then of no use and is destroyed by its maker.
  bool IsReady() const { return m_bReady; }
  void SelectFriend(int64_t userId);
  void SelectGroup(int64_t groupId);

  // IHistoryView
  void ShowChatHistory(int64_t peerId) override;
  void ShowCommHistory(int64_t groupId) override;

  // IHtmlCtrlWndSink
  bool OnNavigateComplete(HWND hView, bool bOk) override;

  void ExportHistory();
  void ImportHistory();
  void DeleteHistory();
  void SearchHistory();

  // For tests.
  CHistoryTreeCtrl& GetTree() { return m_tree; }
  CMsgViewListCtrl& GetList() { return m_list; }
  CHtmlCtrlWnd* GetView() { return m_pView; }
  int GetPage() const { return m_nPage; }
  int GetPageCount() const { return m_nPageCount; }
  size_t GetHeldCount() const { return m_chatRecords.size() + m_groupRecords.size(); }
  // The messages the view shows now, in order: "sender|text".
  const std::vector<std::string>& GetShown() const { return m_shown; }

  // Enter in the page edit goes to that page; any other Enter is swallowed.
  BOOL PreTranslateMessage(MSG* pMsg) override;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override { ShowWindow(SW_HIDE); }
  afx_msg void OnFirstPage();
  afx_msg void OnPrevPage();
  afx_msg void OnNextPage();
  afx_msg void OnLastPage();
  afx_msg void OnUserInfo();
  afx_msg void OnGroupInfo();
  afx_msg void OnTreeSelChanged(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg LRESULT OnListOpen(WPARAM, LPARAM);
  afx_msg LRESULT OnTreeMenu(WPARAM, LPARAM);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnGetMinMaxInfo(MINMAXINFO* lpMMI);

 private:
  void FillTree();
  void ShowListMode(int mode, const CHistoryTreeCtrl::tagNode& node);
  void ShowHistoryView();
  void ClearRecords();
  void ClearView();
  void AddToView(_STRU_TEXT_CHAT* record);
  void AfterRead();
  void ShowPage();
  void GoToTypedPage();
  void SetPageControls(bool show);
  void DeleteUserHistory(int64_t id);
  void DeleteGroupHistory(int64_t id);
  // Every user of the tree, or those of one friend group.
  std::vector<int64_t> UsersOf(const std::string* groupName);
  void SearchUser(int64_t id, const std::string& keyword, int64_t bound);
  void SearchGroup(int64_t id, const std::string& keyword, int64_t bound);
  bool AskSavePath(const std::string& name, std::string& path);
  // The conversations of a backup file join the tree (a fresh account knows
  // nobody yet).
  void AddBackupContacts(const char* path);
  void Layout(int cx, int cy);
  bool Ask(const std::string& question);

  const tagSocialLinks& m_links;
  bool m_bReady = false;
  int64_t m_i64OwnId = 0;
  std::string m_strAppFolder;
  CHtmlCtrlWnd* m_pView = nullptr;
  CHistoryTreeCtrl m_tree;
  CMsgViewListCtrl m_list;
  std::vector<std::unique_ptr<_STRU_TEXT_CHAT>> m_chatRecords;
  std::vector<std::unique_ptr<_STRU_CMM_CHAT_CM>> m_groupRecords;
  std::vector<std::string> m_shown;
  int64_t m_i64PeerId = 0, m_i64GroupId = 0;
  int m_nPage = 0, m_nPageCount = 0;
};
