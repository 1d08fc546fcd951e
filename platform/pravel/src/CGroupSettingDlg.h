// The group settings dialog: one group's base information and bulletin, who
// may join, the user's own message settings and receive mode, and the
// members with their roles. What the user's role allows is enabled: the
// owner and managers edit the information and the join policy, the owner
// makes and takes back managers and hands the group over; everybody sets
// his own message settings and follows members. Each change goes out as its
// request; the settings manager hands the success back (Applied), which
// stores the change in the data model, shows it and reloads the dialog.
#pragma once

#include <VeskAfx.h>

#include <cstdint>
#include <string>
#include <vector>

#include "../res/GroupSettingResource.h"
#include "SettingDialogs.h"

class CCommunity;

class PRAVEL_API CGroupSettingDlg : public CSettingDialog {
 public:
  // What a success reports back.
  enum EChange { CHANGE_INFO, CHANGE_JOIN, CHANGE_MESSAGES, CHANGE_MANAGER, CHANGE_OWNER, CHANGE_CARD, CHANGE_MEMBERS };

  explicit CGroupSettingDlg(CSettingManager* manager) : CSettingDialog(IDD_GROUP_SETTING, manager) {}
  void SetGroup(int32_t groupId) { m_nGroupId = groupId; }
  int32_t GetGroup() const { return m_nGroupId; }
  void Reload() override;
  // The server accepted the change of this kind: store, show, reload.
  void Applied(EChange change);

  // The actions of the buttons (tests call them directly); each false when
  // the role or the input does not allow it, or nothing could be sent.
  bool SaveInfo();
  bool SaveJoinPolicy();
  bool SaveMessageSettings();
  bool SaveCard();
  bool ToggleManager();
  bool ToggleFollow();
  bool HandOver();
  void SelectMember(int64_t member);

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override { ShowWindow(SW_HIDE); }
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  CCommunity* Group() const;
  int64_t OwnId() const;
  bool IsOwner() const;
  bool IsManager() const;
  int64_t SelectedMember() const;
  void FillMembers();
  void EnableByRole();
  void SetStatus(const char* text);
  bool SendAttention(const std::vector<int64_t>& followed);

  int32_t m_nGroupId = 0;
  std::vector<int64_t> m_members;  // the list box's rows
  // What the last request of each kind asked for, stored when it succeeds.
  struct tagPending {
    std::string name, intro, bulletin;
    uint8_t joinPolicy = 0;
    uint8_t messageSetting = 0, filter = 0;
    std::vector<int64_t> followed;
    int64_t manager = 0;
    bool makeManager = false;
    int64_t newOwner = 0;
    std::string card;
  } m_pending;
};
