// The sample program's one dialog: a count that "加一" raises through a data
// exchange round trip.
#pragma once

#include <VeskAfx.h>

class CSampleDlg : public CDialog {
 public:
  CSampleDlg();
  int m_nCount = 0;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  afx_msg void OnAdd();
  DECLARE_MESSAGE_MAP()
};
