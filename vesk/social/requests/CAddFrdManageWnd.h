// The request manager: a hidden window that owns every open request,
// answer, invitation and tip dialog. It opens at most one dialog per person
// or group and kind (a group's join requests and invitations per group and
// asking or inviting user, so none is dropped), places all of them at one
// screen point, and deletes a dialog when the dialog's closing message
// arrives.
#pragma once

#include <cstdint>
#include <vector>

#include "CRequestDlg.h"
#include "ImCommunityRecords.h"
#include "ImFindRecords.h"

class CAddFrdDlg;
class CGroupFrdDlg;
class CRequestAddFrdDlg;
class CAddBevyDlg;
class CAddBevyRSDlg;
class CFindMsgTipDlg;
class CFrdInviteDlg;

class CAddFrdManageWnd : public CWnd {
  DECLARE_MESSAGE_MAP()
 public:
  enum EKind { ADD_FRIEND, GROUP_FRIEND, REQUEST_ADD_FRIEND, ADD_BEVY, ADD_BEVY_RS, FIND_MSG_TIP, FRIEND_INVITE,
               KIND_COUNT };

  explicit CAddFrdManageWnd(const tagSocialLinks& links);
  ~CAddFrdManageWnd() override;

  void ShowAddFrdDlg(const _STRU_FIND_USER_INFO* user);
  // flag 1: the user accepted (or the wizard adds someone anyone may add),
  // 0: accepted and added back, 2: added with no request made.
  int ShowGroupFrdDlg(const _STRU_FIND_USER_INFO* user, uint8_t flag);
  void ShowRequestAddFrdDlg(const _STRU_FIND_USER_INFO* user, const char* text);
  void ShowAddBevyDlg(const _STRU_FIND_COMMUNITY_INFO* group);
  int ShowAddBevyRSDlg(const _STRU_COMMUNITY_JOIN_ASK_RQ* request);
  void ShowFindMsgTipDlg(int64_t id, const char* text, uint8_t kind);
  int ShowFrdInviteDlg(const _STRU_COMMUNITY_ANSWER_RQ* invitation);

  CAddFrdDlg* FindAddFrdDlg(int64_t userId) const;
  CGroupFrdDlg* FindGroupFrdDlg(int64_t userId) const;
  CRequestAddFrdDlg* FindRequestAddFrdDlg(int64_t userId) const;
  CAddBevyDlg* FindAddBevyDlg(int64_t groupId) const;
  CAddBevyRSDlg* FindAddBevyRSDlg(int64_t groupId, int64_t askerId) const;
  CFrdInviteDlg* FindFrdInviteDlg(int64_t groupId, int64_t inviterId) const;

  const std::vector<CRequestDlg*>& GetDialogs(EKind kind) const { return m_lists[kind]; }
  CPoint GetOrigin() const { return m_origin; }

 protected:
  afx_msg LRESULT OnAddFrdClosed(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnGroupFrdClosed(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnRequestFrdClosed(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnAddBevyClosed(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnAddBevyRSClosed(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnInviteClosed(WPARAM wParam, LPARAM lParam);

 private:
  CRequestDlg* Find(EKind kind, int64_t key, int64_t key2) const;
  // Keeps a new dialog in its list and makes its window on the desktop,
  // shown without activation; false (dialog deleted) when that fails.
  bool Open(EKind kind, CRequestDlg* dlg, UINT templateId);
  int MoveToOrigin(CRequestDlg* dlg);
  bool Forget(EKind kind, WPARAM address);

  const tagSocialLinks& m_links;
  std::vector<CRequestDlg*> m_lists[KIND_COUNT];
  CPoint m_origin;
};
