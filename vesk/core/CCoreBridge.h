// The application controller: joins the protocol side of the client to its
// windows. It implements the dispatcher's seven sinks, the chat library's
// IShowOtherDlg, Pravel's ISettingEventSink and Fetcha's IDownloadSink (in
// that base order), owns the main windows and the outside managers, and runs
// the login. Every notice its sinks receive is also recorded as a line of text
// (Received, in the log) for tests and for reactions later subsystems add.
// GUI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ICoreEventSinks.h"
#include "IChatManager.h"
#include "IDownloadSink.h"
#include "ISettingEventSink.h"
#include "IShowOtherDlg.h"
#include "ISystemFacade.h"

class CAddFrdManageWnd;
class CDownLoadManager;
class CFindMainDlg;
class CMSGManagerDlg;
class CLoginDlg;
class CSettingManager;
class CTabPurview;
class CUserPrimaryInfo;
class IMainPanel;

class CCoreBridge : public IUserEventSink,
                    public IChatEventSink,
                    public IFriendInfoEventSink,
                    public IFindEventSink,
                    public IPersonalEventSink,
                    public ICommunityEventSink,
                    public IShowOtherDlg,
                    public ISettingEventSink,
                    public IImageEventSink,
                    public IDownloadSink,
                    public IDispatchHost {
 public:
  CCoreBridge();  // publishes itself as the process-wide controller
  virtual ~CCoreBridge();
  CCoreBridge(const CCoreBridge&) = delete;
  CCoreBridge& operator=(const CCoreBridge&) = delete;

  void SetSystemMain(ISystemMain* p) { m_pSystemMain = p; }
  void SetSystemChat(ISystemChat* p) { m_pSystemChat = p; }
  void SetSystemCfg(ISystemCfg* p) { m_pSystemCfg = p; }
  void SetSystemFind(ISystemFind* p) { m_pSystemFind = p; }
  void SetSystemFriend(ISystemFriend* p) { m_pSystemFriend = p; }
  void SetSystemCommunity(ISystemCommunity* p) { m_pSystemCommunity = p; }
  void SetSystemDownload(ISystemDownload* p) { m_pSystemDownload = p; }
  ISystemCommunity* GetSystemCommunity() const { return m_pSystemCommunity; }
  ISystemFind* GetSystemFind() const { return m_pSystemFind; }
  ISystemFriend* GetSystemFriend() const { return m_pSystemFriend; }
  ISystemMain* GetSystemMain() const { return m_pSystemMain; }

  // The chat-windows library registers how its manager is made.
  static void SetChatManagerFactory(PFN_CREATE_CHAT_MANAGER factory);

  // Start-up steps of the hidden main window, in this order.
  bool CreateMainWindows();
  bool CreateChatManager();
  bool CreateSettingManager();
  bool CreateRequestManager();
  bool CreateDownloadManager();
  // Runs the login dialog modally and acts on its result; true when a login
  // was started.
  bool RunLoginDlg();
  // Sends the server settings (1900) and the login request (1200) for the
  // login dialog's account; false, with nothing sent, only for a proxy type
  // the client does not know (before any login dialog nothing is sent).
  bool SendLogin(uint8_t status);
  // The main panel's going off-line.
  void LogOff();

  IMainPanel* GetMainPanel() const { return m_pMainPanel; }
  IChatManager* GetChatManager() const { return m_pChatManager; }
  CSettingManager* GetSettingManager() const { return m_pSettingManager; }
  CDownLoadManager* GetDownloadManager() const { return m_pDownloadManager; }
  CLoginDlg* GetLoginDlg() const { return m_pLoginDlg; }
  CTabPurview* GetTabPurview() const { return m_pTabPurview; }
  bool IsLoggedInOnce() const { return m_bLoggedInOnce; }
  bool IsLoggedOff() const { return m_bLoggedOff; }
  int GetDialogX() const { return m_nDialogX; }
  int GetDialogY() const { return m_nDialogY; }

  CFindMainDlg* GetFindMainDlg() const { return m_pFindMainDlg; }
  CAddFrdManageWnd* GetRequestManager() const { return m_pRequestManager; }
  CMSGManagerDlg* GetMsgManager() const { return m_pMsgManager; }

  // Search, request and message windows for the main panel and the lists.
  bool ShowMsgManagerDlg();
  void ShowMsgManagerForUser(int64_t userId);
  void ShowMsgManagerForGroup(int64_t groupId);
  void ShowFindMainDlg();
  void ShowFindGroupPage();
  void ShowAddFriendDlg(_STRU_FIND_USER_INFO* user);
  int ShowGroupFriendDlg(_STRU_FIND_USER_INFO* user, uint8_t flag);
  void ShowRequestAddFrdDlg(_STRU_FIND_USER_INFO* user, const char* text);
  void ShowAddBevyDlg(_STRU_FIND_COMMUNITY_INFO* card);
  int ShowAddBevyRSDlg(_STRU_COMMUNITY_JOIN_ASK_RQ* record);
  void ShowFindMsgTipDlg(int64_t userId, const char* text, uint8_t flag);
  int ShowFrdInviteDlg(_STRU_COMMUNITY_ANSWER_RQ* record);

  // Settings manager services for the windows.
  void ShowSetPersonalInfoDlg();
  void ShowSetSysInfoDlg();
  void ShowSetPerFace();
  void UpdateOwnFace();
  void ShowRequestMemberDlg(int32_t groupId);
  void ShowMemberManager(int32_t groupId);
  void ShowUserInfoDlg(int64_t userId, _STRU_FIND_USER_INFO& info);
  void ShowFindCommunityInfo(_STRU_FIND_COMMUNITY_INFO& info);
  void ShowFriendInfoDlg(int64_t userId);
  void ShowGroupInfoDlg(int32_t groupId);
  void ShowCommunityCard(int32_t groupId);
  void ShowVideoSettingDlg();
  void ShowAudioSettingDlg();

  // What the sinks received, oldest first ("OnLoginResult 3 ", ...).
  const std::vector<std::string>& Received() const { return m_received; }
  bool HasReceived(const std::string& call) const;
  void ClearReceived() { m_received.clear(); }

  // IUserEventSink
  bool OnLoginResult(int8_t code, const char* text) override;
  bool OnFriendGroupList(const char* name) override;
  bool OnFriendList(const char* idText) override;
  bool OnFriendStatus(uint8_t oldStatus, int64_t userId) override;
  bool OnFriendInfoChanged(int64_t userId) override;
  bool IsReplyAccepted(_STRU_FRIEND_CHANGE_RS* record) override;
  bool OnFriendChanged(_STRU_FRIEND_CHANGE_RS* record) override;
  bool OnFriendGroupChanged(_STRU_FRIEND_GROUP_CHANGE_RS* record) override;
  bool OnForcedLogOff() override;
  bool OnStatusCode(uint32_t code) override;
  bool OnRegisterResult(_STRU_BASE* record) override;

  // IChatEventSink
  bool OnTextChat(_STRU_TEXT_CHAT* record) override;
  bool OnChatCommand(_STRU_CHAT_COMMAND_ID* record) override;

  // IFriendInfoEventSink
  bool OnOwnFaceChanged(_STRU_FACE_CHANGE_RS* record) override;
  bool OnFriendStatusByte(_STRU_USER_STATUS_RS* record) override;

  // IFindEventSink
  bool OnFindUsersResult(_STRU_FIND_USER_RS* record) override;
  bool OnAddFriendRequest(_STRU_BASE* record) override;
  bool OnAddFriendAnswer(_STRU_BASE* record) override;
  bool OnFindGroupsResult(_STRU_FIND_COMMUNITY_RS* record) override;
  bool OnAddedAsFriend(_STRU_BASE* record) override;

  // IPersonalEventSink
  bool OnPersonalNotice(_STRU_BASE* record) override;
  bool OnFileRequest(_STRU_FILE_FT_RQ* record) override;
  bool OnOwnSignatureChanged(_STRU_SIGNATURE_RS* record) override;
  bool OnOwnSignature(_STRU_SIGNATURE_RS* record) override;
  bool OnFriendSignature(_STRU_SIGNATURE_RS* record) override;

  // ICommunityEventSink
  bool OnGroupList(int32_t communityId, const char* name) override;
  bool OnGroupReply1261(_STRU_COMMUNITY_VALUE_RS* record) override;
  bool OnGroupChat(_STRU_CMM_CHAT_CM* record) override;
  bool OnGroupReply503(_STRU_BASE* record) override;
  bool OnJoinResult(_STRU_BASE* record) override;
  bool OnJoinRequest(_STRU_COMMUNITY_JOIN_ASK_RQ* record) override;
  bool OnJoinAnswer(_STRU_COMMUNITY_JOIN_ANSWER_RQ* record) override;
  bool OnGroupInvitation(_STRU_COMMUNITY_ANSWER_RQ* record) override;
  bool OnInvitationAnswer(_STRU_COMMUNITY_INVITE_ANSWER_RQ* record) override;
  bool OnMemberJoined(_STRU_BASE* record) override;
  bool OnMemberRemoved(_STRU_BASE* record) override;
  bool OnCardChanged(_STRU_BASE* record) override;
  bool OnManagerChanged(_STRU_BASE* record) override;
  bool OnMemberDeleted(_STRU_BASE* record) override;
  bool OnGroupQuit(_STRU_BASE* record) override;
  bool OnGroupCreated(_STRU_CREATE_COMMUNITY_RS* record) override;
  bool OnGroupData(int32_t communityId, const char* name) override;
  bool OnGroupMember(int32_t communityId, int64_t memberId) override;
  bool OnUserGroups(_STRU_FIND_USER_COMMUNITY_RS* record) override;
  bool OnBaseInfoChanged(_STRU_BASE* record) override;
  bool OnValidInfoChanged(_STRU_BASE* record) override;
  bool OnSubAdminChanged(_STRU_BASE* record) override;
  bool OnAttentionChanged(_STRU_BASE* record) override;

  // IShowOtherDlg
  void ShowFriendInfo(int64_t userId) override;
  void ShowGroupInfo(int32_t groupId) override;
  void OpenChat(int64_t userId) override;
  void SendGroupRequest(int32_t groupId, int32_t a, int32_t b) override;
  void AddAsFriend(int64_t userId) override;
  void ShowGroupCard(int32_t groupId) override;
  void ShowVideoSetting() override;
  void ShowAudioSetting() override;
  bool SetGroupItemText(int32_t groupId, const char* text) override;
  void DownloadAppraisal(int64_t userId) override;
  void ShowUserOnMap(int64_t userId) override;

  // ISettingEventSink
  void OnFriendInfoShown(int32_t a, int32_t b) override;
  void OnConfigSaved(int32_t a) override;
  void OnFaceSettingChanged() override;
  void OnStyleChanged(uint32_t kind) override;
  void OnSignatureEdited(const char* text) override;
  int8_t JoinGroup(_STRU_FIND_COMMUNITY_INFO* card) override;
  bool OnGroupInfoChanged(int32_t groupId, int32_t high) override;

  // IImageEventSink
  bool OnShowImages(_STRU_IMAGE_LIST_RS* record) override;
  bool OnCustomFaces(_STRU_IMAGE_LIST_RS* record) override;

  // IDownloadSink
  void OnDownloadEvent(uint8_t kind, uint8_t failed, int64_t* id) override;

  // IDispatchHost
  void CreateAccountMutex(const char* name) override;
  void RequestDomainXml() override;
  void RequestVersionXml() override;
  void RequestAdvertXml() override;
  void UpdateCommentMemberNotify(int32_t communityId, int64_t memberId) override;
  void ShowBombWnd(uint8_t kind, uint16_t width, uint16_t height, const char* text) override;

 private:
  // Records one call in the list and the log.
  bool Note(const std::string& call);
  static std::string Num(long long v) { return std::to_string(v); }
  // The failure path of a login: panel hidden, the reason shown, automatic
  // login switched off, the login dialog again.
  bool FailLogin(const char* reason);
  void SavePanelPosition();
  void SetEveryoneOffline();
  void BuildFriendTree();
  void EnableLoginTimer(bool on);
  void QueueAdvertDownload(const char* path, uint8_t kind);

  ISystemMain* m_pSystemMain = nullptr;
  ISystemChat* m_pSystemChat = nullptr;
  ISystemCfg* m_pSystemCfg = nullptr;
  ISystemFind* m_pSystemFind = nullptr;
  ISystemFriend* m_pSystemFriend = nullptr;
  ISystemCommunity* m_pSystemCommunity = nullptr;
  ISystemDownload* m_pSystemDownload = nullptr;
  IMainPanel* m_pMainPanel = nullptr;
  CFindMainDlg* m_pFindMainDlg = nullptr;
  CAddFrdManageWnd* m_pRequestManager = nullptr;
  IChatManager* m_pChatManager = nullptr;
  CMSGManagerDlg* m_pMsgManager = nullptr;
  CSettingManager* m_pSettingManager = nullptr;
  CLoginDlg* m_pLoginDlg = nullptr;
  CDownLoadManager* m_pDownloadManager = nullptr;
  CTabPurview* m_pTabPurview = nullptr;
  int m_nDialogX = 0;
  int m_nDialogY = 0;
  bool m_bLoggedInOnce = false;
  bool m_bLoggedOff = false;
  std::vector<std::string> m_received;
};

// The process-wide controller (null before it is made and after it is gone).
CCoreBridge* GetCoreBridge();
