// Ornal's tab control that hosts pages: each tab shows one child window (a
// page) in the control's display area. A tab's page can be swapped for
// another under a new title (ChangePage), tabs are found and removed by
// title, and when the user picks another tab the page of that tab is shown
// and the owner is told (ITabCtrlEventSink). Pages stay owned by the caller;
// the control only shows, hides and places them.
#pragma once

#include <VeskAfx.h>

#include <string>
#include <vector>

#include "ITabCtrlEventSink.h"
#include "OrnalApi.h"

class ORNAL_API CSkinTabCtrl : public CTabCtrl {
  DECLARE_MESSAGE_MAP()
 public:
  void SetTabCtrlEventSink(ITabCtrlEventSink* sink) { m_pSink = sink; }
  // Tabs of a fixed size (pixels).
  void SetTabItemSize(int cx, int cy);
  // A new tab at the end; the first tab's page is shown at once, later pages
  // are hidden until their tab is chosen. Returns the tab's index or -1.
  int InsertPage(CWnd* page, const char* title);
  // The current tab shows page under title; its earlier page is hidden.
  bool ChangePage(CWnd* page, const char* title);
  // Removes the first tab of that title (its page is hidden).
  bool RemovePage(const char* title);
  CWnd* GetPage(const char* title) const;
  CWnd* GetActivePage() const;
  CWnd* GetPageOfTab(int tab) const;
  std::string GetTabTitle(int tab) const;
  void SetCurItemText(const char* title);
  // Shows the page of the selected tab (after SetCurSel) and tells the owner.
  void SelectPageChanged();
  // The rectangle pages fill, in the coordinates of the pages' parent.
  CRect GetPageRect() const;

 protected:
  afx_msg void OnSelChange(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnSize(UINT nType, int cx, int cy);

 private:
  struct tagTab {
    CWnd* page;
    std::string title;
  };
  // Shows page in the page area and hides every other page of the tabs
  // (and replaced, a page no longer listed).
  void ShowOnly(CWnd* page, CWnd* replaced = nullptr);
  void SetTitle(int tab, const std::string& title);

  std::vector<tagTab> m_tabs;
  ITabCtrlEventSink* m_pSink = nullptr;
};
