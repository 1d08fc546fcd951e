// The font bar (template 4014), hidden until its owner shows it: the face,
// size, bold, italic, underline and colour of what the user writes. After
// every change the user makes it posts WM_FONT_CHANGED to its parent, which
// reads the public font fields.
#pragma once

#include <VeskAfx.h>

#include <string>

#include "TolvanApi.h"
#include "../res/tolvan_resource.h"

class TOLVAN_API CFontBarDlg : public CDialog {
  DECLARE_MESSAGE_MAP()
 public:
  enum { IDD = IDD_FONT_BAR };
  explicit CFontBarDlg(CWnd* pParent = nullptr);

  // Shows the font fields in the controls (after the owner changed them).
  void ShowFont();

  std::string m_strFace;
  int m_nSize = 12;
  COLORREF m_crColour = 0;
  bool m_bBold = false, m_bItalic = false, m_bUnderline = false;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override {}
  afx_msg void OnBold();
  afx_msg void OnItalic();
  afx_msg void OnUnderline();
  afx_msg void OnColour();
  afx_msg void OnFaceChanged();
  afx_msg void OnSizeChanged();

 private:
  void Changed();
  bool Checked(int id) const;
};
