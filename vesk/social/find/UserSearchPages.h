// The first tab of the find wizard: the mode page with its basic page (who
// is on line, by account, by nickname) and its advanced page (area, sex,
// age), which the wizard reads into a user search.
#pragma once

#include "CAreaManager.h"
#include "SocialCommon.h"
#include "UserSearch.h"
#include "social_resource.h"

class CPerBaseFindDlg : public social::CSocialPage {
  DECLARE_MESSAGE_MAP()
 public:
  enum { IDD = IDD_PER_BASE_FIND };
  CPerBaseFindDlg() : CSocialPage(IDD) {}
  // The page's choice and texts into the input.
  void Read(social::tagUserSearchInput& in);
  afx_msg void OnOnlineMode();
  afx_msg void OnIdMode();
  afx_msg void OnNickMode();

 protected:
  BOOL OnInitDialog() override;

 private:
  void Choose(int radio);
};

class CHighFindDlg : public social::CSocialPage {
  DECLARE_MESSAGE_MAP()
 public:
  enum { IDD = IDD_HIGH_FIND };
  CHighFindDlg() : CSocialPage(IDD) {}
  void Read(social::tagUserSearchInput& in);
  // The sex and age lists, and the area lists from the four area files; the
  // data model learns the province names.
  void LoadAreaLists();
  afx_msg void OnProvinceChange();
  afx_msg void OnCityChange();
  afx_msg void OnCamera() { m_bCamera = !m_bCamera; }
  afx_msg void OnChat() { m_bChat = !m_bChat; }

 protected:
  BOOL OnInitDialog() override;

 private:
  CAreaManager m_areas;
  bool m_bCamera = false;
  bool m_bChat = false;
};

class CPerFindModeDlg : public social::CSocialPage {
  DECLARE_MESSAGE_MAP()
 public:
  enum { IDD = IDD_PER_FIND_MODE };
  CPerFindModeDlg() : CSocialPage(IDD) {}
  int GetMode() const { return m_nMode; }
  CPerBaseFindDlg& GetBasePage() { return m_base; }
  CHighFindDlg& GetHighPage() { return m_high; }
  // The mode and the page of that mode.
  void Read(social::tagUserSearchInput& in);
  afx_msg void OnBasicMode();
  afx_msg void OnAdvancedMode();

 protected:
  BOOL OnInitDialog() override;

 private:
  int m_nMode = 0;
  CPerBaseFindDlg m_base;
  CHighFindDlg m_high;
};
