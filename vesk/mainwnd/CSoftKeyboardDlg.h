// The on-screen keyboard (template 246): each key hands its index to the
// login dialog. It hides itself whenever it stops being the active window.
#pragma once

#include <VeskAfx.h>

#include "mainwnd_resource.h"

class CLoginDlg;

class CSoftKeyboardDlg : public CDialog {
  DECLARE_MESSAGE_MAP()
 public:
  enum { IDD = IDD_SOFTKEYBOARD };
  CSoftKeyboardDlg() = default;

  CLoginDlg* m_pOwner = nullptr;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override { ShowWindow(SW_HIDE); }
  afx_msg void OnKey(UINT nID);
  afx_msg void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized);
  afx_msg BOOL OnNcActivate(BOOL bActive);
};
