// A small test dialog of the library (template 3000): OK, Cancel, and a
// button that shows "ok".
#pragma once

#include <VeskAfx.h>

#include "GlimraApi.h"

class GLIMRA_API CDemoDlg : public CDialog {
  DECLARE_MESSAGE_MAP()
 public:
  explicit CDemoDlg(CWnd* pParent = nullptr);
  ~CDemoDlg() override;

 protected:
  afx_msg void OnBnClickedButton1();
};
