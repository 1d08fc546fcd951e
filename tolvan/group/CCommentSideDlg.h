// The right-hand panel of the group chat window (template 4008): the
// group's bulletin and member list under two drop-down buttons, a context
// menu on every member (chat, profile, add as friend, block, remove, own
// card), the members whose messages the user blocked, and the group's
// message history in a tab control in place of the bulletin and members.
// It reaches the main program only through the window services.
#pragma once

#include <VeskAfx.h>

#include <cstdint>
#include <map>

#include "CCommentUserList.h"
#include "CMsgRecordDlg.h"
#include "CSkinTabCtrl.h"
#include "CommentUserItem.h"
#include "IUserListEventSink.h"
#include "TolvanApi.h"
#include "res/group_resource.h"

class IShowOtherDlg;

class TOLVAN_API CCommentSideDlg : public CDialog, public IUserListEventSink, public ITabCtrlEventSink {
  DECLARE_MESSAGE_MAP()
 public:
  enum { IDD = IDD_COMMENT_SIDE };
  static const int kPanelWidth = 168;

  explicit CCommentSideDlg(CWnd* pParent = nullptr) : CDialog(IDD, pParent), m_history(nullptr) {}
  void SetGroupId(long group) { m_nGroupId = static_cast<int32_t>(group); }
  void SetShowOtherDlg(IShowOtherDlg* show) { m_pShowOther = show; }

  // A member's row: inserted (or, when he is listed, updated; a block he is
  // under stays). The kind is not used.
  bool InsertMember(_tagCommentUserItem* item, uint8_t kind);
  // Updates the row and writes the member caption "群成员(members/online)".
  bool UpdateMember(_tagCommentUserItem* item, int members, int online, uint8_t kind);
  bool DelMember(int64_t member);
  void SortByStatus();
  void UpdateBulletin();
  // The history page's width while it is the active tab, else 168.
  int GetPanelWidth() const;
  // The group's history in the tab control in place of the bulletin and
  // members; removing it brings them back. Each posts WM_SIDE_RESIZED.
  void ShowMsgRecordPage(int64_t group);
  void HideMsgRecordPage();
  bool HasMsgRecordPage() const { return m_bHistoryShown; }
  // A message of the group was stored: an open history page shows it.
  void OnMessageStored(int64_t group);
  CMsgRecordDlg& GetHistoryPage() { return m_history; }
  bool IsMemberBlocked(int64_t member) const;
  // The member menu's block command on the selected member (block or
  // unblock, with a tip line in the group window).
  void ToggleBlockMember();
  // The context menu's choice for a member: which menu and whether
  // "加为好友" is grayed; menu is 0 COMMUNITY, 1 SELF, 2 OTHER (the order the
  // menus are loaded in), -1 none.
  int MenuFor(int64_t member, bool& addFriendGrayed) const;
  // Runs a member menu command on the selected member.
  void OnMemberCommand(UINT id);
  void SelectMember(int64_t member) { m_i64Selected = member; }

  CCommentUserList& GetUserList() { return m_list; }

  // IUserListEventSink
  void OnUserItemActivated(int64_t member) override;
  void OnUserItemMenu(int64_t member) override;

  // ITabCtrlEventSink
  void OnTabPageChanged() override { PostResized(); }

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override {}
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnBulletinButton();
  afx_msg void OnMembersButton();

 private:
  void RectifyChildWnd(int width, int height);
  void InsertTip(const char* text);
  void ShowBulletinAndMembers(bool show);
  void PostResized();

  int32_t m_nGroupId = 0;
  int64_t m_i64Selected = 0;
  IShowOtherDlg* m_pShowOther = nullptr;
  CCommentUserList m_list;
  CMenu m_menus[3];  // COMMUNITY, SELF, OTHER
  std::map<int64_t, bool> m_blocked;
  int m_nLastMenu = -1;
  CSkinTabCtrl m_tabs;
  CMsgRecordDlg m_history;
  bool m_bHistoryShown = false;
};
