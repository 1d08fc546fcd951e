// The friend request dialogs: asking a user who wants a verification text
// (1211), putting a new friend into a friend group (1209), and answering
// somebody's request to add the user (1212).
#pragma once

#include <string>

#include "CRequestDlg.h"
#include "ImFindRecords.h"
#include "social_resource.h"

// Fills a friend-group list with the user's groups (not "黑名单" or "陌生人").
void FillFriendGroups(CWnd* dialog, int comboId);

// A friend request dialog about one user: the face opens his profile.
class CUserRequestDlg : public CRequestDlg {
 public:
  using CRequestDlg::CRequestDlg;
  const _STRU_FIND_USER_INFO& GetUser() const { return m_user; }

 protected:
  void TakeUser(const _STRU_FIND_USER_INFO& user);
  void OnFaceClicked() override;
  _STRU_FIND_USER_INFO m_user;
};

class CAddFrdDlg : public CUserRequestDlg {
 public:
  enum { IDD = IDD_ADD_FRIEND, kMaxTextBytes = 50 };
  explicit CAddFrdDlg(const tagSocialLinks& links) : CUserRequestDlg(IDD, WM_ADDFRD_CLOSED, links) {}
  void SetUser(const _STRU_FIND_USER_INFO& user);

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
};

class CGroupFrdDlg : public CUserRequestDlg {
 public:
  enum { IDD = IDD_GROUP_FRIEND };
  explicit CGroupFrdDlg(const tagSocialLinks& links) : CUserRequestDlg(IDD, WM_GROUPFRD_CLOSED, links) {}
  void SetUser(const _STRU_FIND_USER_INFO& user, uint8_t accepted);

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
};

class CRequestAddFrdDlg : public CUserRequestDlg {
  DECLARE_MESSAGE_MAP()
 public:
  enum { IDD = IDD_REQUEST_ADD_FRIEND };
  explicit CRequestAddFrdDlg(const tagSocialLinks& links) : CUserRequestDlg(IDD, WM_REQUESTFRD_CLOSED, links) {}
  void SetRequest(const _STRU_FIND_USER_INFO& user, const std::string& text);
  afx_msg void OnAgreeAndAdd();
  afx_msg void OnAgree();
  afx_msg void OnRefuse();

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;

 private:
  void Choose(int radio);
  // The answer record with the own data; false when nothing could be sent.
  bool SendAnswer(uint8_t code, const std::string& refusal = std::string());
  bool PutIntoGroup();
};
