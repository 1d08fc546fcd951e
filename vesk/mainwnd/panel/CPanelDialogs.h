// Two small modal dialogs of the main panel: the about box, and the question
// asked when the user closes the panel (quit, or only minimise into the
// tray), which can be told not to ask again.
#pragma once

#include <VeskAfx.h>

#include "res/PanelResource.h"

class CAboutDialog : public CDialog {
 public:
  enum { IDD = IDD_ABOUT };
  explicit CAboutDialog(CWnd* parent = nullptr) : CDialog(IDD_ABOUT, parent) {}

 protected:
  BOOL OnInitDialog() override;
};

// The choice and the don't-ask box are stored in the style configuration
// when the user confirms with 确定; 取消 changes nothing. With "不再提醒"
// stored the dialog ends at once with the stored choice, unseen.
class CAskQuitDlg : public CDialog {
 public:
  enum { IDD = IDD_ASK_QUIT };
  explicit CAskQuitDlg(CWnd* parent = nullptr) : CDialog(IDD_ASK_QUIT, parent) {}
  // Non-zero: quit; 0: minimise into the tray.
  int GetQuitChoice() const { return m_nQuit; }

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void OnDontAskAgain();

  int m_nQuit = 0;
  bool m_bAsk = true;
};
