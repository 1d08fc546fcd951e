// The find wizard "查找联系人/群": two tabs whose pages replace each other in
// the tab control, and Previous, step and Cancel buttons under it. The step
// button searches, adds the selected user, joins the selected group, or
// steps through the create-group pages (FindWizardRules.h holds the moves).
// The controller owns one for the whole run and makes its window again
// after every Cancel.
#pragma once

#include <cstdint>

#include "CSkinTabCtrl.h"
#include "FindWizardRules.h"
#include "GroupPages.h"
#include "ResultPages.h"
#include "UserSearchPages.h"

class CFindMainDlg : public social::CSocialDialog, public ITabCtrlEventSink, public ICreateGroupStarter {
  DECLARE_MESSAGE_MAP()
 public:
  enum { IDD = IDD_FIND_MAIN };
  explicit CFindMainDlg(const tagSocialLinks& links, CWnd* pParent = nullptr);

  // Opens the group tab on its search page.
  void ShowGroupPage();
  // True from the window's initialisation until Cancel.
  bool IsOpen() const { return m_bCreated; }

  CPerFindModeDlg& GetModePage() { return m_modePage; }
  CBevyFindDlg& GetGroupSearchPage() { return m_bevyFind; }
  CFindShowDlg& GetUserResultPage() { return m_findShow; }
  CCommentSelDlg& GetCategoryPage() { return m_commentSel; }
  CSetBevyfDlg& GetSettingsPage() { return m_setBevy; }
  CFindBevyShowDlg& GetGroupResultPage() { return m_findBevyShow; }
  CSkinTabCtrl& GetTab() { return m_tab; }

  // The search requests of the pages; false when refused (or not sent).
  bool FindUser();
  bool FindGroup();
  // The create-group request from both create-group pages.
  void OnCreateGroup();

  // ITabCtrlEventSink
  void OnTabPageChanged() override;
  // ICreateGroupStarter
  void StartCreateGroup() override;

  afx_msg void OnNextStep();
  afx_msg void OnPrevStep();

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override;

 private:
  social::EWizardPage PageKind(CWnd* page);
  CWnd* PageWindow(social::EWizardPage page);
  social::tagWizardState CurrentState();
  void Apply(const social::tagWizardMove& move);
  void AddSelectedUser();
  void JoinSelectedGroup();

  const tagSocialLinks& m_links;
  CPerFindModeDlg m_modePage;
  CBevyFindDlg m_bevyFind;
  CFindShowDlg m_findShow;
  CCommentSelDlg m_commentSel;
  CSetBevyfDlg m_setBevy;
  CFindBevyShowDlg m_findBevyShow;
  bool m_bCreated = false;
  uint8_t m_byCreateStep = 0;
  CSkinTabCtrl m_tab;
};
