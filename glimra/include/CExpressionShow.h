// The emoticon picker a chat window opens beside its tool bar: one tab per
// group of the user's catalogue over a paged grid of that group's pictures,
// "上一页" and "下一页" links, a page label and a "表情管理" link to the manager.
//
// How a chat window uses it: SetId (the own account number), destroy an old
// picker window, CreateGlimra (this), place and show the window. The picker
// posts WM_EMOTICON_PICKED to its owner: wParam 1 when the user picked (then
// GetCurSelInfo), 0 when it lost activation; the owner hides it either way.
#pragma once

#include <EmoticonPick.h>
#include <VeskAfx.h>

#include <CSkinStatic.h>

#include <vector>

#include "CExpressionManagerDlg.h"
#include "CQvImageShowWnd.h"
#include "CQvTabStrip.h"
#include "GlimraApi.h"

class GLIMRA_API CExpressionShow : public CDialog {
  DECLARE_MESSAGE_MAP()
 public:
  explicit CExpressionShow(CWnd* pParent = nullptr);
  ~CExpressionShow() override;

  // The own account number, which names the user's catalogue.
  void SetId(const char* lpszId);
  // Creates the hidden picker window (dialog 3004) owned by pParent, with the
  // library's resources current while it is made.
  void CreateGlimra(CWnd* pParent);
  // The picked emoticon; false when no tab or no picture is selected.
  bool GetCurSelInfo(tagSmpImageItem& item);
  // Moves the selected picture to the group of tab (nID - 5000).
  void OnGroupCommand(UINT nID);

  // What the picker shows (for its owner's layout and for tests).
  CQvShowTabCtl& GetTabCtl() { return m_tabCtl; }
  int GetGridCount() const { return static_cast<int>(m_grids.size()); }
  CQvImageShowWnd* GetGrid(int nIndex) const;
  CExpressionManagerDlg& GetManager() { return m_manager; }

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnOK() override {}      // Enter and Escape do not end the picker
  void OnCancel() override {}

  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnDestroy();
  afx_msg LRESULT OnQvShowTabChanged(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnImageShowQvCommand(WPARAM wParam, LPARAM lParam);
  afx_msg void OnStaticPervPage();
  afx_msg void OnStaticNextPage();
  afx_msg void OnStaticManage();
  afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
  afx_msg void OnKillFocus(CWnd* pNewWnd);

 private:
  CQvImageShowWnd* CurrentGrid() const;
  CString CurrentGroup() const;
  void UpdatePageLabel(CQvImageShowWnd* pGrid);
  void AddImage();
  void ModifyImage();
  void DeleteImage();
  // Moves the selected picture of the current group to group target.
  void MoveSelected(const CString& target, int nTargetTab);

  std::vector<CQvImageShowWnd*> m_grids;
  CQvShowTabCtl m_tabCtl;
  CSkinStatic m_pageLabel;
  CStatic m_prevLink;
  CStatic m_nextLink;
  CStatic m_manageLink;
  CString m_strId;
  CExpressionManagerDlg m_manager;
};
