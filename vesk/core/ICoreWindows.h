// The application controller's window services that its reactions use:
// profiles and settings dialogs of the settings manager, the request windows,
// the own face. The controller implements it; tests give a fake.
#pragma once

#include <cstdint>

struct _STRU_FIND_COMMUNITY_INFO;
struct _STRU_FIND_USER_INFO;

class ICoreWindows {
 public:
  virtual ~ICoreWindows() = default;
  virtual void ShowFriendInfoDlg(int64_t userId) = 0;
  virtual void ShowGroupInfoDlg(int32_t groupId) = 0;
  virtual void ShowCommunityCard(int32_t groupId) = 0;
  virtual void ShowVideoSettingDlg() = 0;
  virtual void ShowAudioSettingDlg() = 0;
  virtual void UpdateOwnFace() = 0;
  // The map window shows the own name, number and face again (nothing
  // without one).
  virtual void UpdateMapOwnInfo() = 0;
  virtual void ShowAddFriendDlg(_STRU_FIND_USER_INFO* user) = 0;
  virtual int ShowGroupFriendDlg(_STRU_FIND_USER_INFO* user, uint8_t flag) = 0;
  virtual void ShowAddBevyDlg(_STRU_FIND_COMMUNITY_INFO* card) = 0;
  // The map window: shown or hidden; true when there is one.
  virtual bool ToggleMapWnd() = 0;
  // The map window moves to a user once its page is ready (nothing without one).
  virtual void MapShowUser(int64_t userId) = 0;
};
