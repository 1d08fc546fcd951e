// The find wizard's group pages: the group search page (by number, or by
// keyword and category) and the two create-group pages (category, then
// name, introduction, join policy and password).
#pragma once

#include "GroupRequests.h"
#include "SocialCommon.h"
#include "SocialLinks.h"
#include "social_resource.h"

class CBevyFindDlg : public social::CSocialPage {
  DECLARE_MESSAGE_MAP()
 public:
  enum { IDD = IDD_BEVY_FIND };
  explicit CBevyFindDlg(const tagSocialLinks& links) : CSocialPage(IDD), m_links(links) {}
  void Read(social::tagGroupSearchInput& in);
  int GetCategory() const { return m_nCategory; }
  afx_msg void OnExactMode();
  afx_msg void OnConditionMode();
  afx_msg void OnOnlineOnly();
  afx_msg void OnCreateGroup();

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  void RefreshCategories(bool enable);

  const tagSocialLinks& m_links;
  bool m_bExact = true;
  bool m_bOnlineOnly = false;
  int m_nCategory = 11000;
};

class CCommentSelDlg : public social::CSocialPage {
 public:
  enum { IDD = IDD_COMMENT_SEL };
  CCommentSelDlg() : CSocialPage(IDD) {}
  int GetCategory() const { return m_nCategory; }

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  int m_nCategory = 11000;
};

class CSetBevyfDlg : public social::CSocialPage {
  DECLARE_MESSAGE_MAP()
 public:
  enum { IDD = IDD_SET_BEVY };
  CSetBevyfDlg() : CSocialPage(IDD) {}
  // Name, introduction, policy, password texts and the hidden flag.
  void Read(social::tagCreateGroupInput& in);
  afx_msg void OnHidden();
  afx_msg void OnAnyone();
  afx_msg void OnVerify();
  afx_msg void OnNobody();

 protected:
  BOOL OnInitDialog() override;

 private:
  void ChoosePolicy(int radio);

  bool m_bHidden = false;
};
