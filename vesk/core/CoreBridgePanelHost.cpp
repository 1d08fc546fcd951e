#include "CoreBridgePanelHost.h"

#include <VeskAfx.h>

#include "CCoreBridge.h"
#include "CLoginDlg.h"
#include "IMainPanelHost.h"
#include "IChatManager.h"
#include "IShowOtherDlg.h"

#include <shellapi.h>

namespace {

class CCoreBridgePanelHost : public IMainPanelHost {
 public:
  ISystemMain* GetSystemMain() override { return Bridge() ? Bridge()->GetSystemMain() : nullptr; }
  ISystemCommunity* GetSystemCommunity() override { return Bridge() ? Bridge()->GetSystemCommunity() : nullptr; }
  CTabPurview* GetTabPurview() override { return Bridge() ? Bridge()->GetTabPurview() : nullptr; }
  void SendLogin(uint8_t status) override {
    if (Bridge()) Bridge()->SendLogin(status);
  }
  void LogOff() override {
    if (Bridge()) Bridge()->LogOff();
  }
  bool IsLoggedInOnce() override { return Bridge() && Bridge()->IsLoggedInOnce(); }
  bool IsLoginDialogOpen() override {
    CLoginDlg* dlg = Bridge() ? Bridge()->GetLoginDlg() : nullptr;
    return dlg && dlg->GetSafeHwnd();
  }
  void QuitApplication() override {
    // The hidden main window's loop ends, as the panel's quit does.
    CWnd* main = AfxGetMainWnd();
    ::PostMessageA(main ? main->GetSafeHwnd() : nullptr, WM_QUIT, 0, 0);
  }
  void ShowSetPersonalInfoDlg() override {
    if (Bridge()) Bridge()->ShowSetPersonalInfoDlg();
  }
  void ShowSetSysInfoDlg() override {
    if (Bridge()) Bridge()->ShowSetSysInfoDlg();
  }
  void ShowSetPerFace() override {
    if (Bridge()) Bridge()->ShowSetPerFace();
  }
  void ShowUserTipBar(int64_t userId, const RECT* item, int show) override {
    if (Bridge()) Bridge()->ShowUserTipBar(userId, item, show);
  }
  void OpenChatWithUser(int64_t userId) override {
    if (Bridge()) Bridge()->OpenChatWithUser(userId);
  }
  void OpenCommunityChat(int64_t groupId) override {
    if (Bridge()) Bridge()->OpenCommunityChat(groupId);
  }
  void StartVideoChat(int64_t userId) override {
    if (Bridge()) Bridge()->StartVideoChat(userId);
  }
  void ShowFindMsgTipDlg(int64_t key, const char* text, int kind) override {
    if (Bridge()) Bridge()->ShowFindMsgTipDlg(key, text, static_cast<uint8_t>(kind));
  }
  void ShowRequestAddFrdDlg(_STRU_FIND_USER_INFO* user, const char* text) override {
    if (Bridge()) Bridge()->ShowRequestAddFrdDlg(user, text);
  }
  void ShowGroupFriendDlg(_STRU_FIND_USER_INFO* user, uint8_t flag) override {
    if (Bridge()) Bridge()->ShowGroupFriendDlg(user, flag);
  }
  void ShowAddBevyRSDlg(_STRU_COMMUNITY_JOIN_ASK_RQ* request) override {
    if (Bridge()) Bridge()->ShowAddBevyRSDlg(request);
  }
  void ShowFrdInviteDlg(_STRU_COMMUNITY_ANSWER_RQ* invitation) override {
    if (Bridge()) Bridge()->ShowFrdInviteDlg(invitation);
  }
  void ShowFindMainDlg() override {
    if (Bridge()) Bridge()->ShowFindMainDlg();
  }
  void ShowMsgManagerDlg() override {
    if (Bridge()) Bridge()->ShowMsgManagerDlg();
  }
  void ShowMsgManagerForUser(int64_t userId) override {
    if (Bridge()) Bridge()->ShowMsgManagerForUser(userId);
  }
  void ShowMsgManagerForGroup(int64_t groupId) override {
    if (Bridge()) Bridge()->ShowMsgManagerForGroup(groupId);
  }
  void ShowFindGroupPage() override {
    if (Bridge()) Bridge()->ShowFindGroupPage();
  }
  void ShowCreateGroupDlg() override {
    if (Bridge()) Bridge()->ShowCreateGroupDlg();
  }
  void OpenFileTransfer(int64_t userId) override {
    if (Bridge()) Bridge()->OpenFileTransfer(userId);
  }
  void StartAudioChat(int64_t userId) override {
    if (Bridge()) Bridge()->StartAudioChat(userId);
  }
  void ShowFriendInfoDlg(int64_t userId) override {
    if (Bridge()) Bridge()->ShowFriendInfoDlg(userId);
  }
  void ShowUserInfoDlg(int64_t userId, _STRU_FIND_USER_INFO& info) override {
    if (Bridge()) Bridge()->ShowUserInfoDlg(userId, info);
  }
  void ShowGroupInfoDlg(int32_t groupId) override {
    if (Bridge()) Bridge()->ShowGroupInfoDlg(groupId);
  }
  void ShowRequestMemberDlg(int32_t groupId) override {
    if (Bridge()) Bridge()->ShowRequestMemberDlg(groupId);
  }
  void ShowAddFriendDlg(_STRU_FIND_USER_INFO* user) override {
    if (Bridge()) Bridge()->ShowAddFriendDlg(user);
  }
  void RunLoginDlg() override {
    if (Bridge()) Bridge()->RunLoginDlg();
  }
  void ToggleMapWnd() override {
    if (Bridge()) Bridge()->ToggleMapWnd();
  }
  void HideMapWnd() override {
    if (Bridge()) Bridge()->HideMapWnd();
  }
  void DockMapToMainPanel() override {
    if (Bridge()) Bridge()->DockMapToMainPanel();
  }
  void DockMainPanelToMap() override {
    if (Bridge()) Bridge()->DockMainPanelToMap();
  }
  void ShowUserOnMap(int64_t userId) override {
    if (Bridge() && Bridge()->GetShowOtherDlg()) Bridge()->GetShowOtherDlg()->ShowUserOnMap(userId);
  }
  bool HasChatManager() override { return Bridge() && Bridge()->GetChatManager(); }
  void UpdateChatPeer(int64_t userId) override {
    if (Bridge() && Bridge()->GetChatManager()) Bridge()->GetChatManager()->OnUpdataUserInfo(userId);
  }
  void OpenWebPage(const std::string& url) override {
    ::ShellExecuteA(nullptr, "open", "IEXPLORE", url.c_str(), nullptr, SW_SHOWDEFAULT);
  }
  void ShowColorDlg(int x, int y) override {
    if (Bridge()) Bridge()->ShowColorDlg(x, y);
  }

 private:
  static CCoreBridge* Bridge() { return GetCoreBridge(); }
};

}  // namespace

void InstallMainPanelHost() {
  static CCoreBridgePanelHost host;
  SetMainPanelHost(&host);
}
