// The invite-members dialog: the user ticks friends who are not yet in the
// group and sends each an invitation (command 508 through the group
// interface); a friend who accepts joins, and the answer comes back as a
// notice. Made once by the settings manager, filled again for each group.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "InviteRules.h"
#include "SettingDialogs.h"

class PRAVEL_API CInviteMembersDlg : public CSettingDialog {
 public:
  explicit CInviteMembersDlg(CSettingManager* manager) : CSettingDialog(IDD_INVITE_MEMBERS, manager) {}
  // The group the next showing invites into.
  void SetGroup(int32_t groupId) { m_nGroupId = groupId; }
  int32_t GetGroup() const { return m_nGroupId; }
  void Reload() override;
  // Sends the invitations to the ticked friends (at most kMaxInvitees);
  // the number sent, 0 when the group is unknown or (with a message) when
  // nobody is ticked.
  int Invite();

 protected:
  void OnOK() override;
  void OnCancel() override { ShowWindow(SW_HIDE); }

 private:
  int32_t m_nGroupId = 0;
  std::vector<pravel::tagInviteCandidate> m_candidates;
};
