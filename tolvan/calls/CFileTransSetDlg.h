// "文件传输": the folder received files are stored in (the user's setting),
// shown modeless from the chat window's file menu.
#pragma once

#include <VeskAfx.h>

#include "../res/tolvan_resource.h"
#include "TolvanApi.h"

class TOLVAN_API CFileTransSetDlg : public CDialog {
  DECLARE_MESSAGE_MAP()
 public:
  enum { IDD = IDD_FILE_SET };
  CFileTransSetDlg() : CDialog(IDD, nullptr) {}
  bool IsOpen() const { return m_byOpen != 0; }

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  afx_msg void OnChangeFolder();

 private:
  uint8_t m_byOpen = 0;
};
