// The tool bar above a chat window's input view (template 4015): a row of
// buttons that does nothing by itself, each press reported to the owner
// through IChatToolBarSink. Mode 1 is the one-to-one window, 2 the group
// window (without shake, picture and capture).
#pragma once

#include <VeskAfx.h>

#include "IChatToolBarSink.h"
#include "TolvanApi.h"
#include "../res/tolvan_resource.h"

class TOLVAN_API CChatToolBarDlg : public CDialog {
  DECLARE_MESSAGE_MAP()
 public:
  enum { IDD = IDD_TOOL_BAR };
  CChatToolBarDlg(int mode, CWnd* pParent = nullptr);

  void SetToolBarSink(IChatToolBarSink* sink) { m_pSink = sink; }
  // The caption of the effect button.
  void SetEffectText(const char* text);
  bool IsFontBarShown() const { return m_bFontBar; }
  int GetMode() const { return m_nMode; }
  // Places the buttons side by side from x = 2, 3 pixels apart.
  void RectifyButtons();

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override {}
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnFont();
  afx_msg void OnEmoticon();
  afx_msg void OnShake();
  afx_msg void OnPicture();
  afx_msg void OnCapture();
  afx_msg void OnEffect();
  afx_msg void OnHistory();
  afx_msg void OnFormula();

 private:
  bool m_bFontBar = false;
  int m_nMode;
  IChatToolBarSink* m_pSink = nullptr;
};
