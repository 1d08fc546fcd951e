// The group request dialogs: asking to join a group that wants a text
// (506), answering somebody's request to join the user's group (507), and
// answering a friend's invitation into a group (509, then 504 to join).
#pragma once

#include "CRequestDlg.h"
#include "ImCommunityRecords.h"
#include "ImFindRecords.h"
#include "social_resource.h"

class CAddBevyDlg : public CRequestDlg {
 public:
  enum { IDD = IDD_ADD_BEVY };
  explicit CAddBevyDlg(const tagSocialLinks& links) : CRequestDlg(IDD, WM_ADDBEVY_CLOSED, links) {}
  void SetGroup(const _STRU_FIND_COMMUNITY_INFO& group);
  const _STRU_FIND_COMMUNITY_INFO& GetGroup() const { return m_group; }

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;

 private:
  _STRU_FIND_COMMUNITY_INFO m_group;
};

class CAddBevyRSDlg : public CRequestDlg {
  DECLARE_MESSAGE_MAP()
 public:
  enum { IDD = IDD_ADD_BEVY_RS };
  explicit CAddBevyRSDlg(const tagSocialLinks& links) : CRequestDlg(IDD, WM_ADDBEVYRS_CLOSED, links) {}
  void SetRequest(const _STRU_COMMUNITY_JOIN_ASK_RQ& request);
  afx_msg void OnAgree();
  afx_msg void OnRefuse();

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;

 private:
  int32_t m_nNumber = 0, m_nGroupId = 0;
  std::string m_strGroupName, m_strNickName, m_strText;
  int64_t m_i64AdminId = 0, m_i64UserId = 0;
  uint16_t m_wFace = 0;
};

class CFrdInviteDlg : public CRequestDlg {
  DECLARE_MESSAGE_MAP()
 public:
  enum { IDD = IDD_FRIEND_INVITE };
  explicit CFrdInviteDlg(const tagSocialLinks& links) : CRequestDlg(IDD, WM_INVITE_CLOSED, links) {}
  void SetInvite(const _STRU_COMMUNITY_ANSWER_RQ& invitation);
  afx_msg void OnAgree();
  afx_msg void OnRefuse();

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;

 private:
  int32_t m_nNumber = 0, m_nGroupId = 0;
  std::string m_strGroupName;
  int64_t m_i64InviterId = 0;
};

// The manager's tip: a text, and for a created group or an answer from a
// user a box to invite members or to add that user as a friend.
class CFindMsgTipDlg : public CRequestDlg {
  DECLARE_MESSAGE_MAP()
 public:
  enum { IDD = IDD_FIND_MSG_TIP };
  explicit CFindMsgTipDlg(const tagSocialLinks& links) : CRequestDlg(IDD, WM_INVITE_CLOSED, links) {}
  void SetInfo(const char* text, int64_t id, uint8_t kind);
  uint8_t GetKind() const { return m_byKind; }
  afx_msg void OnTicked() { m_bTicked = !m_bTicked; social::CheckItem(this, IDC_TIP_CHECK, m_bTicked); }

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;

 private:
  void PlaceText(int halfWidth);

  uint8_t m_byKind = 0;
  bool m_bTicked = false;
  int64_t m_i64Id = 0;
};
