// The find wizard's result pages: users of a user search and groups of a
// group search, ten a page, with the selected row's record for adding a
// friend or joining a group, the profile or group card, and further pages.
#pragma once

#include <cstdint>
#include <vector>

#include "CImageListCtrl.h"
#include "ImFindRecords.h"
#include "ResultPaging.h"
#include "SocialCommon.h"
#include "SocialLinks.h"
#include "UserSearch.h"
#include "social_resource.h"

// Started by the group result page's "创建群".
class ICreateGroupStarter {
 public:
  virtual void StartCreateGroup() = 0;

 protected:
  ~ICreateGroupStarter() = default;
};

class CFindShowDlg : public social::CSocialPage {
  DECLARE_MESSAGE_MAP()
 public:
  enum { IDD = IDD_FIND_SHOW, kMaxUsers = 10000 };
  explicit CFindShowDlg(const tagSocialLinks& links) : CSocialPage(IDD), m_links(links) {}

  // A find-user answer (the core's record): ignored for result 2 or none.
  void OnFindUserResult(const _STRU_FIND_USER_RS* answer);
  void ClearResult();
  // The criteria of the search just sent: further pages keep them.
  void SetCriteria(const social::tagUserCriteria& criteria) { m_criteria = criteria; }
  const _STRU_FIND_USER_INFO* GetSelUser() const;
  const std::vector<_STRU_FIND_USER_INFO>& GetUsers() const { return m_users; }
  int GetPage() const { return m_paging.GetPage(); }
  CImageListCtrl& GetList() { return m_list; }

  afx_msg void ShowUserInfo();
  afx_msg void OnPrevPage();
  afx_msg void OnNextPage();

 protected:
  BOOL OnInitDialog() override;
  afx_msg void OnListClick(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnListDblClk(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnListChanged(NMHDR* pNMHDR, LRESULT* pResult);

 private:
  void InsertUserRow(int row, const _STRU_FIND_USER_INFO& user);
  void ShowRows(size_t first, size_t count);
  std::string ProvinceName(const CImString& areaText) const;

  const tagSocialLinks& m_links;
  CImageListCtrl m_list;
  CFont m_font;
  int32_t m_nCount = 0;
  int64_t m_i64LastId = 0;
  social::CUserPaging m_paging;
  social::tagUserCriteria m_criteria;
  std::vector<_STRU_FIND_USER_INFO> m_users;
  int m_nSel = -1;
};

class CFindBevyShowDlg : public social::CSocialPage {
  DECLARE_MESSAGE_MAP()
 public:
  enum { IDD = IDD_FIND_BEVY_SHOW, kMaxGroups = 10000 };
  explicit CFindBevyShowDlg(const tagSocialLinks& links) : CSocialPage(IDD), m_links(links) {}

  void SetCreateGroupStarter(ICreateGroupStarter* starter) { m_pStarter = starter; }
  // A find-group answer (the core's record): ignored for result 2.
  void OnFindGroupResult(const _STRU_FIND_COMMUNITY_RS* answer);
  void ClearResult();
  const _STRU_FIND_COMMUNITY_INFO* GetSelGroup() const;
  const std::vector<_STRU_FIND_COMMUNITY_INFO>& GetGroups() const { return m_groups; }
  int GetPage() const { return m_paging.GetPage(); }
  int GetPageCount() const { return m_paging.GetPageCount(); }
  CImageListCtrl& GetList() { return m_list; }

  afx_msg void ShowGroupInfo();
  afx_msg void OnPrevPage();
  afx_msg void OnNextPage();
  afx_msg void OnCreateGroup();
  void UpdatePageButtons();

 protected:
  BOOL OnInitDialog() override;
  afx_msg void OnListClick(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnListChanged(NMHDR* pNMHDR, LRESULT* pResult);

 private:
  void InsertGroupRow(int row, const _STRU_FIND_COMMUNITY_INFO& group);
  void ShowRows(size_t first, size_t count);

  const tagSocialLinks& m_links;
  CImageListCtrl m_list;
  CFont m_font;
  uint16_t m_wPosition = 0;
  uint8_t m_byEcho = 0;
  social::CGroupPaging m_paging;
  std::vector<_STRU_FIND_COMMUNITY_INFO> m_groups;
  int m_nSel = -1;
  ICreateGroupStarter* m_pStarter = nullptr;
};
