// The hidden owner of the friend and group request dialogs. Each kind keeps
// its open dialogs in a list; a dialog for the same user or group is reused.
// At this stage every kind is a small dialog showing what the request says;
// the search and request subsystem grows each into its own window.
#pragma once

#include <VeskAfx.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ProtocolRecords.h"
#include "social_resource.h"

class CAddFrdManageWnd;

// One request dialog (templates 218, 219, 220, 232, 233, 236, 240).
class CRequestNoticeDlg : public CDialog {
 public:
  CRequestNoticeDlg(UINT nTemplate, CAddFrdManageWnd* pOwner, int64_t key, const std::string& text);
  int64_t GetKey() const { return m_i64Key; }
  const std::string& GetText() const { return m_strText; }
  void SetText(const std::string& text);

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override { DestroyWindow(); }
  void OnCancel() override { DestroyWindow(); }
  void PostNcDestroy() override;

 private:
  CAddFrdManageWnd* m_pOwner;
  int64_t m_i64Key;
  std::string m_strText;
};

class CAddFrdManageWnd : public CWnd {
 public:
  enum Kind { ADD_FRIEND, GROUP_FRIEND, REQUEST_ADD_FRIEND, ADD_BEVY, ADD_BEVY_RS, FIND_MSG_TIP, FRIEND_INVITE, KIND_COUNT };

  CAddFrdManageWnd();
  ~CAddFrdManageWnd() override;

  void ShowAddFrdDlg(const _STRU_FIND_USER_INFO* user);
  int ShowGroupFrdDlg(const _STRU_FIND_USER_INFO* user, uint8_t flag);
  void ShowRequestAddFrdDlg(const _STRU_FIND_USER_INFO* user, const char* text);
  void ShowAddBevyDlg(const _STRU_FIND_COMMUNITY_INFO* card);
  int ShowAddBevyRSDlg(const _STRU_COMMUNITY_JOIN_ASK_RQ* record);
  void ShowFindMsgTipDlg(int64_t userId, const char* text, uint8_t flag);
  int ShowFrdInviteDlg(const _STRU_COMMUNITY_ANSWER_RQ* record);

  // The open dialogs of one kind.
  const std::vector<CRequestNoticeDlg*>& GetDialogs(Kind kind) const { return m_lists[kind]; }
  CPoint GetDialogPosition() const { return m_ptDialog; }
  // Called by a dialog as its window goes.
  void Forget(CRequestNoticeDlg* dlg);

 private:
  // Finds the dialog of that kind and key (unless alwaysNew) or creates it,
  // gives it the text and moves it to the common position.
  BOOL Show(Kind kind, int64_t key, const std::string& text, bool alwaysNew);

  std::vector<CRequestNoticeDlg*> m_lists[KIND_COUNT];
  CPoint m_ptDialog;
};
