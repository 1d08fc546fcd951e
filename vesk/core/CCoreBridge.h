// The application controller: creates the client's windows and outside
// managers and wires them to the protocol side. Each concern lives in an
// object of its own, which the controller makes and owns: one per group of
// reactions, each implementing its sink interfaces (login and contacts,
// chat, groups, search and requests, signature and pictures, downloads, the
// services of other dialogs), the search, request and message windows, and
// the windows beside the main panel. Its operations of the same names hand
// over to those objects. Windows are given the interfaces they use when they
// are made; none reaches the controller otherwise. GUI thread only.
#pragma once

#include <cstdint>
#include <memory>

#include <windows.h>

#include "CoreLinks.h"
#include "ICoreEventSinks.h"
#include "ICoreWindows.h"
#include "ISystemFacade.h"
#include "SocialLinks.h"

class CChatReactions;
class CCreateGroup;
class CDownloadReactions;
class CGroupReactions;
class CIMCommentDlg;
class CLoginReactions;
class CMSGManagerDlg;
class CPictureReactions;
class CSearchReactions;
class CShowOtherDlgReactions;
class CSideWindows;
class CSocialWindows;
class IChatManager;
class IDownloadSink;
class IMainPanel;
class IMainPanelHost;
class ISettingEventSink;
class IShowOtherDlg;

class CCoreBridge : public ICoreWindows, public IDispatchHost, public ISocialWindows {
 public:
  CCoreBridge();
  ~CCoreBridge() override;
  CCoreBridge(const CCoreBridge&) = delete;
  CCoreBridge& operator=(const CCoreBridge&) = delete;

  void SetSystemMain(ISystemMain* p) { m_links.pSystemMain = p; }
  void SetSystemChat(ISystemChat* p) { m_links.pSystemChat = p; }
  void SetSystemCfg(ISystemCfg* p) { m_links.pSystemCfg = p; }
  void SetSystemFind(ISystemFind* p) {
    m_links.pSystemFind = p;
    m_social.pSystemFind = p;
  }
  void SetSystemFriend(ISystemFriend* p) {
    m_links.pSystemFriend = p;
    m_social.pSystemFriend = p;
  }
  void SetSystemCommunity(ISystemCommunity* p) {
    m_links.pSystemCommunity = p;
    m_social.pSystemCommunity = p;
  }
  void SetSystemDownload(ISystemDownload* p) { m_links.pSystemDownload = p; }
  ISystemCommunity* GetSystemCommunity() const { return m_links.pSystemCommunity; }
  ISystemMain* GetSystemMain() const { return m_links.pSystemMain; }
  // What the search, request and message windows are made with.
  const tagSocialLinks& GetSocialLinks() const { return m_social; }

  // The reaction objects the dispatcher calls, and the interfaces the chat
  // library, the settings manager and the download manager are given.
  IUserEventSink* GetUserEventSink() const;
  IChatEventSink* GetChatEventSink() const;
  IFriendInfoEventSink* GetFriendInfoEventSink() const;
  IFindEventSink* GetFindEventSink() const;
  IPersonalEventSink* GetPersonalEventSink() const;
  ICommunityEventSink* GetCommunityEventSink() const;
  IImageEventSink* GetImageEventSink() const;
  IShowOtherDlg* GetShowOtherDlg() const;
  ISettingEventSink* GetSettingEventSink() const;
  IDownloadSink* GetDownloadSink() const;

  // Start-up steps of the hidden main window, in this order.
  bool CreateMainWindows();
  bool CreateChatManager();
  bool CreateSettingManager();
  bool CreateRequestManager();
  bool CreateDownloadManager();

  IMainPanel* GetMainPanel() const { return m_links.pMainPanel; }
  IChatManager* GetChatManager() const { return m_links.pChatManager; }
  CSettingManager* GetSettingManager() const { return m_links.pSettingManager; }
  CDownLoadManager* GetDownloadManager() const { return m_links.pDownloadManager; }
  CLoginDlg* GetLoginDlg() const { return m_links.pLoginDlg; }
  CTabPurview* GetTabPurview() const { return m_links.pTabPurview; }
  CFindMainDlg* GetFindMainDlg() const { return m_links.pFindMainDlg; }
  CAddFrdManageWnd* GetRequestManager() const { return m_links.pRequestManager; }
  CMSGManagerDlg* GetMsgManager() const;
  CCreateGroup* GetCreateGroupDlg() const;
  int GetDialogX() const;

  // The login (login reactions): the dialog (modal; true when a login was
  // started), sending it, and the main panel's going off-line.
  bool RunLoginDlg();
  bool SendLogin(uint8_t status);
  void LogOff();
  bool IsLoggedInOnce() const;
  bool IsLoggedOff() const;

  // Chat windows, calls and file transfers (chat reactions).
  void OpenChatWithUser(int64_t userId);
  void OpenFileTransfer(int64_t userId);
  void StartVideoChat(int64_t userId);
  void StartAudioChat(int64_t userId);
  CIMCommentDlg* OpenCommunityChat(int64_t groupId);

  // Search, request and message windows (CSocialWindows).
  bool ShowMsgManagerDlg();
  void ShowMsgManagerForUser(int64_t userId);
  void ShowMsgManagerForGroup(int64_t groupId);
  void ShowFindMainDlg();
  void ShowFindGroupPage();
  bool ShowCreateGroupDlg() override;
  void ShowAddFriendDlg(_STRU_FIND_USER_INFO* user) override;
  int ShowGroupFriendDlg(_STRU_FIND_USER_INFO* user, uint8_t flag) override;
  void ShowRequestAddFrdDlg(_STRU_FIND_USER_INFO* user, const char* text);
  void ShowAddBevyDlg(_STRU_FIND_COMMUNITY_INFO* card) override;
  int ShowAddBevyRSDlg(_STRU_COMMUNITY_JOIN_ASK_RQ* record);
  void ShowFindMsgTipDlg(int64_t userId, const char* text, uint8_t flag);
  int ShowFrdInviteDlg(_STRU_COMMUNITY_ANSWER_RQ* record);

  // The settings manager's dialogs (nothing before it exists).
  void ShowSetPersonalInfoDlg();
  void ShowSetSysInfoDlg();
  void ShowSetPerFace();
  void UpdateOwnFace() override;
  void ShowRequestMemberDlg(int32_t groupId) override;
  void ShowMemberManager(int32_t groupId);
  void ShowUserInfoDlg(int64_t userId, _STRU_FIND_USER_INFO& info) override;
  void ShowFindCommunityInfo(_STRU_FIND_COMMUNITY_INFO& info) override;
  void ShowFriendInfoDlg(int64_t userId) override;
  void ShowGroupInfoDlg(int32_t groupId) override;
  void ShowCommunityCard(int32_t groupId) override;
  void ShowVideoSettingDlg() override;
  void ShowAudioSettingDlg() override;

  // The windows beside the main panel (CSideWindows).
  bool ToggleMapWnd() override;
  void UpdateMapOwnInfo() override;
  void MapShowUser(int64_t userId) override;
  void HideMapWnd();
  void DockMapToMainPanel();
  void DockMainPanelToMap();
  void ShowColorDlg(int x, int y);
  void ShowUserTipBar(int64_t userId, const RECT* item, int show);

  // IDispatchHost
  void CreateAccountMutex(const char* name) override;
  void RequestDomainXml() override;
  void RequestVersionXml() override;
  void RequestAdvertXml() override;
  void UpdateCommentMemberNotify(int32_t communityId, int64_t memberId) override;
  void ShowBombWnd(uint8_t kind, uint16_t width, uint16_t height, const char* text) override;

 private:
  tagCoreLinks m_links;
  tagSocialLinks m_social;
  std::unique_ptr<CChatReactions> m_pChat;
  std::unique_ptr<CShowOtherDlgReactions> m_pShowOther;
  std::unique_ptr<CPictureReactions> m_pPictures;
  std::unique_ptr<CLoginReactions> m_pLogin;
  std::unique_ptr<CGroupReactions> m_pGroups;
  std::unique_ptr<CSearchReactions> m_pSearch;
  std::unique_ptr<CDownloadReactions> m_pDownloads;
  std::unique_ptr<CSocialWindows> m_pSocialWindows;
  std::unique_ptr<CSideWindows> m_pSideWindows;
  // The panel windows' host: this controller's services for them.
  std::unique_ptr<IMainPanelHost> m_pPanelHost;
};
