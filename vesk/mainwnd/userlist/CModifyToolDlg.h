// The one-line edit dialog: the name of a new friend group, a friend group's
// new name, or a friend's remark name.
#pragma once

#include <VeskAfx.h>

#include <cstdint>

class CModifyToolDlg : public CDialog {
 public:
  enum { kNewGroup = 0, kRenameGroup = 1, kRemarkName = 2 };
  explicit CModifyToolDlg(CWnd* pParent = nullptr);
  void SetMode(uint8_t mode) { m_byMode = mode; }
  void SetText(const char* text) { m_strText = text ? text : ""; }
  void GetText(CString& out) const { out = m_strText; }

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;

 private:
  uint8_t m_byMode = kNewGroup;
  CString m_strText;
};
