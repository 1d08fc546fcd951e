// The emoticon manager: the user's own emoticon groups as tabs over scrolling
// image grids. Add pictures from disk, move them between groups, remove them;
// add, rename, reorder and delete groups. Every change of the catalogue is
// saved at once; the order of the tabs is not. Ctrl+A selects every picture
// of the shown group while the manager is the active window.
#pragma once

#include <VeskAfx.h>

#include <vector>

#include "CQvImageWnd.h"
#include "CQvTabCtl.h"
#include "GlimraApi.h"

class GLIMRA_API CExpressionManagerDlg : public CDialog {
  DECLARE_MESSAGE_MAP()
 public:
  explicit CExpressionManagerDlg(CWnd* pParent = nullptr);
  ~CExpressionManagerDlg() override;

  // The account number; before the window is created.
  void SetId(const char* lpszId);

  // What the manager shows and the menus of its buttons (for tests).
  CQvTabCtl& GetTabCtl() { return m_tabCtl; }
  int GetGridCount() const { return static_cast<int>(m_grids.size()); }
  CQvImageWnd* GetGrid(int nIndex) const;
  HMENU CreateMoveToMenu() const;
  HMENU CreateGroupMenu() const;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  void OnOK() override {}                        // Enter does not close the manager
  void OnCancel() override { DestroyWindow(); }  // Escape and the close box do
  // Group menu commands 2000..2003 go on as WM_GROUPTAB_COMMAND.
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

  afx_msg void OnBnClickedButton1();   // add
  afx_msg void OnBnClickedButton2();   // modify
  afx_msg void OnBnClickedButton3();   // delete
  afx_msg void OnBnClickedButton4();   // move-to menu
  afx_msg void OnBnClickedButton5();   // group menu
  afx_msg void OnBnClickedButton66();  // select all
  afx_msg void OnGroupCommand(UINT nID);
  afx_msg LRESULT OnQvTabChanged(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnQvCommand(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnImageQvCommand(WPARAM wParam, LPARAM lParam);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnGetMinMaxInfo(MINMAXINFO* lpMMI);
  afx_msg void OnDestroy();
  afx_msg void OnClose();

 private:
  CQvImageWnd* CurrentGrid() const;
  CString CurrentGroup() const;
  CQvImageWnd* NewGrid(const std::string& folder, const tagRecvGroup& group);
  void SelectAll();
  std::vector<int> SelectedImages(CQvImageWnd* grid) const;
  void ModifyImage();
  void DeleteImages();
  void MoveImages(int nTarget);
  void RenameGroup();
  void MoveGroup(int nDelta);
  void DeleteGroup();
  void AddGroup();
  void ShowMenuUnder(HMENU hMenu, int nButtonId);

  CString m_strId;
  CQvTabCtl m_tabCtl;
  std::vector<CQvImageWnd*> m_grids;
  CButton m_btnAdd;
  CButton m_btnModify;
  CButton m_btnDelete;
  CButton m_btnGroup;
  CButton m_btnMove;
  CButton m_btnSelectAll;
};
