// The message manager (template 225) at this stage: the contacts of the data
// model on the left, the selected friend or group on the right. The history
// views come with the message manager subsystem.
#pragma once

#include <VeskAfx.h>

#include <cstdint>
#include <string>

#include "social_resource.h"

class CMSGManagerDlg : public CDialog {
 public:
  enum { IDD = IDD_MSG_MANAGER };
  explicit CMSGManagerDlg(CWnd* pParent = nullptr);

  void SelectFriend(int64_t userId);
  void SelectGroup(int64_t groupId);
  const std::string& GetSelection() const { return m_strSelection; }

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override { ShowWindow(SW_HIDE); }

 private:
  void Select(const std::string& key);
  std::string m_strSelection;
};
