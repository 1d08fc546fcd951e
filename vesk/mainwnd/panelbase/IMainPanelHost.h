// What the main panel and the friend list page ask of the application
// controller. The controller implements it; tests give their own. Every
// service has a harmless default, so a host offers what it has.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

class ISystemCommunity;
class ISystemMain;
class CTabPurview;
struct _STRU_COMMUNITY_ANSWER_RQ;
struct _STRU_COMMUNITY_JOIN_ASK_RQ;
struct _STRU_FIND_USER_INFO;

class IMainPanelHost {
 public:
  virtual ~IMainPanelHost() = default;
  virtual ISystemMain* GetSystemMain() { return nullptr; }
  virtual ISystemCommunity* GetSystemCommunity() { return nullptr; }
  virtual CTabPurview* GetTabPurview() { return nullptr; }
  // Login and presence.
  virtual void SendLogin(uint8_t /*status*/) {}
  virtual void LogOff() {}
  virtual bool IsLoggedInOnce() { return false; }
  virtual bool IsLoginDialogOpen() { return false; }
  virtual void QuitApplication() {}
  // The login dialog again (modal), after the panel went off-line.
  virtual void RunLoginDlg() {}
  // Windows of other parts.
  virtual void ShowSetPersonalInfoDlg() {}
  virtual void ShowSetSysInfoDlg() {}
  virtual void ShowSetPerFace() {}
  virtual void ShowUserTipBar(int64_t /*userId*/, const RECT* /*item*/, int /*mode*/) {}
  virtual void OpenChatWithUser(int64_t /*userId*/) {}
  virtual void OpenCommunityChat(int64_t /*groupId*/) {}
  virtual void StartVideoChat(int64_t /*userId*/) {}
  virtual void ShowFindMsgTipDlg(int64_t /*key*/, const char* /*text*/, int /*kind*/) {}
  // Friend requests: somebody asks to add me; my request was accepted.
  virtual void ShowRequestAddFrdDlg(_STRU_FIND_USER_INFO* /*user*/, const char* /*text*/) {}
  virtual void ShowGroupFriendDlg(_STRU_FIND_USER_INFO* /*user*/, uint8_t /*flag*/) {}
  // Somebody asks to join a group of mine; a friend invites me into a group.
  virtual void ShowAddBevyRSDlg(_STRU_COMMUNITY_JOIN_ASK_RQ* /*request*/) {}
  virtual void ShowFrdInviteDlg(_STRU_COMMUNITY_ANSWER_RQ* /*invitation*/) {}
  // The find wizard and the message manager.
  virtual void ShowFindMainDlg() {}
  virtual void ShowMsgManagerDlg() {}
  virtual void ShowMsgManagerForUser(int64_t /*userId*/) {}
  virtual void ShowMsgManagerForGroup(int64_t /*groupId*/) {}
  virtual void ShowFindGroupPage() {}
  virtual void ShowCreateGroupDlg() {}
  // Chats, calls and files from the friend list.
  virtual void OpenFileTransfer(int64_t /*userId*/) {}
  virtual void StartAudioChat(int64_t /*userId*/) {}
  // Profiles and the add-friend dialog.
  virtual void ShowFriendInfoDlg(int64_t /*userId*/) {}
  // A user's profile from what a page says of him (id, nickname, a flag byte).
  virtual void ShowUserInfoDlg(int64_t /*userId*/, _STRU_FIND_USER_INFO& /*info*/) {}
  virtual void ShowGroupInfoDlg(int32_t /*groupId*/) {}
  virtual void ShowRequestMemberDlg(int32_t /*groupId*/) {}
  virtual void ShowAddFriendDlg(_STRU_FIND_USER_INFO* /*user*/) {}
  // The map window and the skin colour dialog (screen point).
  virtual void ToggleMapWnd() {}
  virtual void HideMapWnd() {}
  virtual void DockMapToMainPanel() {}
  virtual void DockMainPanelToMap() {}
  virtual void ShowColorDlg(int /*x*/, int /*y*/) {}
  // The map window on a user (IShowOtherDlg::ShowUserOnMap).
  virtual void ShowUserOnMap(int64_t /*userId*/) {}
  // The chat manager: whether there is one, and a peer's data shown again.
  virtual bool HasChatManager() { return false; }
  virtual void UpdateChatPeer(int64_t /*userId*/) {}
  // A web page in the browser.
  virtual void OpenWebPage(const std::string& /*url*/) {}
};
