/*
 * This file adapts the application controller to the main panel's host interface. A private class
 * holds a reference to the controller and forwards each host call to the matching controller
 * service. Its few own checks cover a missing login window, a missing chat manager or show-other
 * dialog, and quitting the application. MakeMainPanelHost is the only way to get one. It stores a
 * reference, not a copy, so the controller must outlive the returned host.
 */
#include "CoreBridgePanelHost.h"

#include <VeskAfx.h>

#include "CCoreBridge.h"
#include "CLoginDlg.h"
#include "IMainPanelHost.h"
#include "IChatManager.h"
#include "IShowOtherDlg.h"

#include <shellapi.h>

namespace {

// Kept in an unnamed namespace so that other files can only reach it through the IMainPanelHost
// interface.
class CCoreBridgePanelHost : public IMainPanelHost {
 public:
  explicit CCoreBridgePanelHost(CCoreBridge& bridge) : m_bridge(bridge) {}
  ISystemMain* GetSystemMain() override { return m_bridge.GetSystemMain(); }
  ISystemCommunity* GetSystemCommunity() override { return m_bridge.GetSystemCommunity(); }
  CTabPurview* GetTabPurview() override { return m_bridge.GetTabPurview(); }
  void SendLogin(uint8_t status) override {
    m_bridge.SendLogin(status);
  }
  void LogOff() override {
    m_bridge.LogOff();
  }
  bool IsLoggedInOnce() override { return m_bridge.IsLoggedInOnce(); }
  // The dialog object can outlive its window, so the check requires both the object and a live
  // window handle.
  bool IsLoginDialogOpen() override {
    CLoginDlg* dlg = m_bridge.GetLoginDlg();
    return dlg && dlg->GetSafeHwnd();
  }
  // With no main window, the handle is null. PostMessage then posts WM_QUIT to the calling
  // thread's own queue, which still ends that thread's message loop.
  void QuitApplication() override {
    // The hidden main window's loop ends, as the panel's quit does.
    CWnd* main = AfxGetMainWnd();
    ::PostMessageA(main ? main->GetSafeHwnd() : nullptr, WM_QUIT, 0, 0);
  }
  void ShowSetPersonalInfoDlg() override {
    m_bridge.ShowSetPersonalInfoDlg();
  }
  void ShowSetSysInfoDlg() override {
    m_bridge.ShowSetSysInfoDlg();
  }
  void ShowSetPerFace() override {
    m_bridge.ShowSetPerFace();
  }
  void ShowUserTipBar(int64_t userId, const RECT* item, int show) override {
    m_bridge.ShowUserTipBar(userId, item, show);
  }
  void OpenChatWithUser(int64_t userId) override {
    m_bridge.OpenChatWithUser(userId);
  }
  void OpenCommunityChat(int64_t groupId) override {
    m_bridge.OpenCommunityChat(groupId);
  }
  void StartVideoChat(int64_t userId) override {
    m_bridge.StartVideoChat(userId);
  }
  // kind is narrowed to a byte, so values above 255 wrap; for example, 257 arrives as 1.
  void ShowFindMsgTipDlg(int64_t key, const char* text, int kind) override {
    m_bridge.ShowFindMsgTipDlg(key, text, static_cast<uint8_t>(kind));
  }
  void ShowRequestAddFrdDlg(_STRU_FIND_USER_INFO* user, const char* text) override {
    m_bridge.ShowRequestAddFrdDlg(user, text);
  }
  void ShowGroupFriendDlg(_STRU_FIND_USER_INFO* user, uint8_t flag) override {
    m_bridge.ShowGroupFriendDlg(user, flag);
  }
  void ShowAddBevyRSDlg(_STRU_COMMUNITY_JOIN_ASK_RQ* request) override {
    m_bridge.ShowAddBevyRSDlg(request);
  }
  void ShowFrdInviteDlg(_STRU_COMMUNITY_ANSWER_RQ* invitation) override {
    m_bridge.ShowFrdInviteDlg(invitation);
  }
  void ShowFindMainDlg() override {
    m_bridge.ShowFindMainDlg();
  }
  void ShowMsgManagerDlg() override {
    m_bridge.ShowMsgManagerDlg();
  }
  void ShowMsgManagerForUser(int64_t userId) override {
    m_bridge.ShowMsgManagerForUser(userId);
  }
  void ShowMsgManagerForGroup(int64_t groupId) override {
    m_bridge.ShowMsgManagerForGroup(groupId);
  }
  void ShowFindGroupPage() override {
    m_bridge.ShowFindGroupPage();
  }
  void ShowCreateGroupDlg() override {
    m_bridge.ShowCreateGroupDlg();
  }
  void OpenFileTransfer(int64_t userId) override {
    m_bridge.OpenFileTransfer(userId);
  }
  void StartAudioChat(int64_t userId) override {
    m_bridge.StartAudioChat(userId);
  }
  void ShowFriendInfoDlg(int64_t userId) override {
    m_bridge.ShowFriendInfoDlg(userId);
  }
  void ShowUserInfoDlg(int64_t userId, _STRU_FIND_USER_INFO& info) override {
    m_bridge.ShowUserInfoDlg(userId, info);
  }
  void ShowGroupInfoDlg(int32_t groupId) override {
    m_bridge.ShowGroupInfoDlg(groupId);
  }
  void ShowRequestMemberDlg(int32_t groupId) override {
    m_bridge.ShowRequestMemberDlg(groupId);
  }
  void ShowAddFriendDlg(_STRU_FIND_USER_INFO* user) override {
    m_bridge.ShowAddFriendDlg(user);
  }
  void RunLoginDlg() override {
    m_bridge.RunLoginDlg();
  }
  void ToggleMapWnd() override {
    m_bridge.ToggleMapWnd();
  }
  void HideMapWnd() override {
    m_bridge.HideMapWnd();
  }
  void DockMapToMainPanel() override {
    m_bridge.DockMapToMainPanel();
  }
  void DockMainPanelToMap() override {
    m_bridge.DockMainPanelToMap();
  }
  // The request is dropped when the show-other dialog does not exist.
  void ShowUserOnMap(int64_t userId) override {
    if (m_bridge.GetShowOtherDlg()) m_bridge.GetShowOtherDlg()->ShowUserOnMap(userId);
  }
  // This lets the panel skip peer updates while no chat manager is linked.
  bool HasChatManager() override { return m_bridge.GetChatManager() != nullptr; }
  void UpdateChatPeer(int64_t userId) override {
    if (m_bridge.GetChatManager()) m_bridge.GetChatManager()->OnUpdataUserInfo(userId);
  }
  // The browser is launched by name, with the URL passed as its argument. The shell's result is
  // ignored, so a failed launch goes unnoticed.
  void OpenWebPage(const std::string& url) override {
    ::ShellExecuteA(nullptr, "open", "IEXPLORE", url.c_str(), nullptr, SW_SHOWDEFAULT);
  }
  void ShowColorDlg(int x, int y) override {
    m_bridge.ShowColorDlg(x, y);
  }

 private:
  // A reference member, so the host can never be re-pointed to another controller.
  CCoreBridge& m_bridge;
};

}  // namespace

// The caller owns the result. It holds only a reference to the bridge.
std::unique_ptr<IMainPanelHost> MakeMainPanelHost(CCoreBridge& bridge) {
  return std::unique_ptr<IMainPanelHost>(new CCoreBridgePanelHost(bridge));
}
