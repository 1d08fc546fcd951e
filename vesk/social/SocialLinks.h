// What the search, request and message windows use of the rest of the
// program, handed to each window when it is made: the command facade's
// interfaces they send through, the chat library's window services and the
// windows of other parts they open. The application owns it and fills it as
// it makes those objects; a pointer stays null until then, and a window then
// sends or opens nothing. The windows read it at each call.
#pragma once

#include <cstdint>

class IShowOtherDlg;
class ISystemCommunity;
class ISystemFind;
class ISystemFriend;
struct _STRU_FIND_COMMUNITY_INFO;
struct _STRU_FIND_USER_INFO;

// The windows of other parts that these windows open.
class ISocialWindows {
 public:
  virtual ~ISocialWindows() = default;
  // Profiles and the member-request dialog of the settings library.
  virtual void ShowUserInfoDlg(int64_t userId, _STRU_FIND_USER_INFO& info) = 0;
  virtual void ShowFindCommunityInfo(_STRU_FIND_COMMUNITY_INFO& info) = 0;
  virtual void ShowRequestMemberDlg(int32_t groupId) = 0;
  // The request dialogs; flag as the pick-a-group dialog takes it.
  virtual void ShowAddFriendDlg(_STRU_FIND_USER_INFO* user) = 0;
  virtual int ShowGroupFriendDlg(_STRU_FIND_USER_INFO* user, uint8_t flag) = 0;
  virtual void ShowAddBevyDlg(_STRU_FIND_COMMUNITY_INFO* card) = 0;
  // Creating a group (the service's page, or the find wizard's own pages).
  virtual bool ShowCreateGroupDlg() = 0;
};

struct tagSocialLinks {
  ISystemFind* pSystemFind = nullptr;
  ISystemFriend* pSystemFriend = nullptr;
  ISystemCommunity* pSystemCommunity = nullptr;
  IShowOtherDlg* pShowOther = nullptr;
  ISocialWindows* pWindows = nullptr;
};
