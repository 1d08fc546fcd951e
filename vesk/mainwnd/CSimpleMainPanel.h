// A small main panel: a window with a state line and the friend tree as an
// indented list, and a record of the notices it was given. The controller
// drives the panel only through IMainPanel, so the full main panel of the main
// window subsystem takes this one's place without changes to the controller.
#pragma once

#include <VeskAfx.h>

#include <string>
#include <vector>

#include "IMainPanel.h"
#include "mainwnd_resource.h"

class CSimpleMainPanel : public CDialog, public IMainPanel {
  DECLARE_MESSAGE_MAP()
 public:
  enum { IDD = IDD_SIMPLE_PANEL };
  CSimpleMainPanel();

  CWnd* GetPanelWnd() override { return this; }
  void ShowLoginView(int nCmdShow) override;
  void ShowNormalView() override;
  bool IsLoginView() const override { return m_bLoginView; }
  bool IsStatusMenuLogin() const override { return m_bStatusMenuLogin; }
  void LoadLocalContacts(int64_t accountId) override { m_i64LocalContacts = accountId; }
  void ApplyStyleConfig() override {}

  void AddFriendGroup(const char* name) override;
  void AddFriendItem(const char* groupName, const tagFriendItem& item) override;
  void UpdateFriendItem(const tagFriendItem& item) override;
  void SetFriendStatus(int64_t userId, uint8_t status) override;
  void DeleteFriendItem(int64_t userId) override;
  void SetFriendItemText(int64_t userId, const char* text) override;
  void DeleteFriendGroup(const char* name) override;
  void RenameFriendGroup(const char* oldName, const char* newName) override;
  std::string PendingGroupName() const override { return m_strPendingGroupName; }
  void ClearFriendTree() override;

  void NotifyChatMessage(int64_t userId, const char* nickName, uint8_t status, const char* faceFile) override;
  void AddSystemNotice(uint16_t type, int64_t userId, const char* text) override;
  void PlayNoticeSound(int sound) override;
  void UpdateOwnInfo() override;
  void SetTrayTip(const char* text) override { m_strTrayTip = text ? text : ""; }
  void SetStatus(uint8_t status) override;
  void QuitNow() override;

  // What tests and the later panel read.
  std::vector<std::string> GetTreeLines() const;
  const std::vector<std::string>& GetNotices() const { return m_notices; }
  const std::string& GetTrayTip() const { return m_strTrayTip; }
  int64_t GetLocalContactsAccount() const { return m_i64LocalContacts; }
  uint8_t GetShownStatus() const { return m_byStatus; }
  void SetStatusMenuLogin(bool v) { m_bStatusMenuLogin = v; }
  void SetPendingGroupName(const std::string& name) { m_strPendingGroupName = name; }

 protected:
  void OnOK() override {}
  void OnCancel() override {}
  afx_msg void OnClose();

 private:
  struct tagGroup {
    std::string name;
    std::vector<tagFriendItem> items;
  };
  tagFriendItem* FindItem(int64_t userId);
  void Refresh();
  void ShowOwnState();
  void Note(const std::string& text);

  std::vector<tagGroup> m_groups;
  std::vector<std::string> m_notices;
  std::string m_strTrayTip;
  std::string m_strPendingGroupName;
  int64_t m_i64LocalContacts = 0;
  uint8_t m_byStatus = 0;
  bool m_bLoginView = false;
  bool m_bStatusMenuLogin = false;
};
