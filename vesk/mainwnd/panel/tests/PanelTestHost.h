// What the main panel's tests put around the panel: a data model with the own
// user, friends and groups, the real command facade over a protocol core that
// records what is sent, and a host that records the controller services asked
// for.
#pragma once

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "CCurrentUser.h"
#include "CSystemFacade.h"
#include "CTabPurview.h"
#include "CoreTestDoubles.h"
#include "IMainPanelHost.h"

class CPanelTestHost : public IMainPanelHost {
 public:
  CPanelTestHost();
  ~CPanelTestHost() override;

  ISystemMain* GetSystemMain() override { return &facade; }
  ISystemCommunity* GetSystemCommunity() override { return &facade; }
  CTabPurview* GetTabPurview() override { return &tabs; }
  void SendLogin(uint8_t status) override { logins.push_back(status); }
  void LogOff() override { ++logOffs; }
  bool IsLoggedInOnce() override { return true; }
  void OpenChatWithUser(int64_t userId) override { chats.push_back(userId); }
  // The friend tip card: shown for a friend, or let go (0).
  void ShowUserTipBar(int64_t userId, const RECT* item, int) override { tips.push_back(item ? userId : 0); }
  void OpenCommunityChat(int64_t groupId) override { groupChats.push_back(groupId); }
  void ShowFindMsgTipDlg(int64_t key, const char* text, int kind) override;
  void ShowRequestAddFrdDlg(_STRU_FIND_USER_INFO* user, const char* text) override;
  void ShowGroupFriendDlg(_STRU_FIND_USER_INFO* user, uint8_t flag) override;
  // The controller's other services, recorded in `calls` as "Name arg...".
  void QuitApplication() override { Call("QuitApplication"); }
  void RunLoginDlg() override { Call("RunLoginDlg"); }
  void ShowSetPersonalInfoDlg() override { Call("ShowSetPersonalInfoDlg"); }
  void ShowSetSysInfoDlg() override { Call("ShowSetSysInfoDlg"); }
  void ShowSetPerFace() override { Call("ShowSetPerFace"); }
  void ShowFindMainDlg() override { Call("ShowFindMainDlg"); }
  void ShowMsgManagerDlg() override { Call("ShowMsgManagerDlg"); }
  void ShowMsgManagerForUser(int64_t id) override { Call("ShowMsgManagerForUser", id); }
  void ShowMsgManagerForGroup(int64_t id) override { Call("ShowMsgManagerForGroup", id); }
  void ShowFindGroupPage() override { Call("ShowFindGroupPage"); }
  void ShowCreateGroupDlg() override { Call("ShowCreateGroupDlg"); }
  void OpenFileTransfer(int64_t id) override { Call("OpenFileTransfer", id); }
  void StartAudioChat(int64_t id) override { Call("StartAudioChat", id); }
  void StartVideoChat(int64_t id) override { Call("StartVideoChat", id); }
  void ShowFriendInfoDlg(int64_t id) override { Call("ShowFriendInfoDlg", id); }
  void ShowUserInfoDlg(int64_t id, _STRU_FIND_USER_INFO& info) override;
  void ShowUserOnMap(int64_t id) override { Call("ShowUserOnMap", id); }
  void ShowGroupInfoDlg(int32_t id) override { Call("ShowGroupInfoDlg", id); }
  void ShowRequestMemberDlg(int32_t id) override { Call("ShowRequestMemberDlg", id); }
  void ShowAddFriendDlg(_STRU_FIND_USER_INFO* user) override;
  void ToggleMapWnd() override { Call("ToggleMapWnd"); }
  void HideMapWnd() override { Call("HideMapWnd"); }
  void DockMapToMainPanel() override { Call("DockMapToMainPanel"); }
  void ShowColorDlg(int x, int y) override { Call("ShowColorDlg", x, y); }
  bool HasChatManager() override { return chatManager; }
  void UpdateChatPeer(int64_t id) override { Call("UpdateChatPeer", id); }
  bool chatManager = false;
  void Call(const char* name, int64_t a = INT64_MIN, int64_t b = INT64_MIN);
  // The recorded calls since the last take.
  std::vector<std::string> TakeCalls();

  // Adds a friend to the data model under a friend group (made when new).
  void AddFriend(int64_t id, const char* nick, const char* group, uint8_t status, int face,
                 const char* signature);
  // The commands the core received since the last call, e.g. "1202 id=...".
  std::vector<std::string> TakeSent();
  // The program folder (where the tests run) and the own account's cache.
  static std::string Folder();
  void ClearCache();
  // The shipped faces, copied from the build's program folder beside the
  // tests for a suite and removed after it (other suites of this folder
  // bring their own pictures).
  static void InstallMedia();
  static void RemoveMedia();

  CCurrentUser user;
  FakeCore core;
  CSystemFacade facade;
  CTabPurview tabs;
  std::vector<uint8_t> logins;
  std::vector<int64_t> chats, groupChats, tips;
  std::vector<std::string> calls;
  std::vector<std::string> windows;  // "tip key kind text", "request id name text", "pickgroup id flag"
  int logOffs = 0;
  static const int64_t kOwnId = 70001;
};
