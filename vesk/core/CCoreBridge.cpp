/*
 * Builds the controller's reaction objects in dependency order and gives each one the shared link
 * table m_links, and some of them m_social. Windows created later become visible to every reaction
 * through those same slots. The Create steps fill window slots in m_links on demand. Each returns
 * true at once when its slot is already filled, so a second call makes nothing new. Most public
 * operations only forward to the object that owns the concern. The destructor empties the window
 * slots in a fixed order before the compiler destroys the reaction objects.
 */
#include "CCoreBridge.h"

#include <windows.h>

#include <new>

#include "CChatReactions.h"
#include "CClientApp.h"
#include "CDownLoadManager.h"
#include "CDownloadReactions.h"
#include "CGroupReactions.h"
#include "CIMChatManager.h"
#include "CLoginDlg.h"
#include "CLoginReactions.h"
#include "CMainPanelDlg.h"
#include "CPictureReactions.h"
#include "CSearchReactions.h"
#include "CSettingManager.h"
#include "CShowOtherDlgReactions.h"
#include "CSideWindows.h"
#include "CSocialWindows.h"
#include "CTabPurview.h"
#include "CoreBridgePanelHost.h"
#include "CoreGlobals.h"
#include "IChatManager.h"
#include "IMainPanelHost.h"
#include "MainWndEnv.h"

namespace {

// Child ids under the main panel and the hidden main window.
const UINT kSettingManagerId = 218;
const UINT kDownloadManagerId = 218;
// Passed with the hidden main window as parent when the chat manager's window is made.
const UINT kChatManagerId = 1001;

// Deletes one owned object and forgets it.
template <class T>
void DeleteOwned(T*& object) {
  // Nulling the slot matters because the reactions read the same m_links slots and test them for
  // null. After this they see an empty slot, not a deleted object.
  delete object;
  object = nullptr;
}

}  // namespace

CCoreBridge::CCoreBridge() {
  // Both link tables point back at this controller, so reactions and social windows reach its
  // window operations through them.
  m_links.pWindows = this;
  m_social.pWindows = this;
  // Each later reaction takes a reference to an earlier one: show-other and pictures need chat,
  // login needs show-other and pictures, groups need chat and search, downloads need pictures.
  // Moving any line above the one it depends on would dereference an empty pointer.
  m_pChat.reset(new CChatReactions(m_links));
  m_pShowOther.reset(new CShowOtherDlgReactions(m_links, *m_pChat));
  m_pPictures.reset(new CPictureReactions(m_links, *m_pChat));
  m_pLogin.reset(new CLoginReactions(m_links, *m_pShowOther, *m_pPictures));
  m_pSearch.reset(new CSearchReactions(m_links));
  m_pGroups.reset(new CGroupReactions(m_links, *m_pChat, *m_pSearch));
  m_pDownloads.reset(new CDownloadReactions(m_links, *m_pPictures));
  // Set before CSocialWindows is constructed with m_social.
  m_social.pShowOther = m_pShowOther.get();
  // The find wizard and the request manager come first, their windows later.
  m_pSocialWindows.reset(new CSocialWindows(m_links, m_social, *m_pGroups));
  m_pSideWindows.reset(new CSideWindows(m_links));
  // The host is what CreateMainWindows later gives the main panel and the side windows.
  m_pPanelHost = MakeMainPanelHost(*this);

  // With nothrow, a failed allocation leaves the slot null. Users of the tab rights test for null,
  // so the client then runs without them.
  m_links.pTabPurview = new (std::nothrow) CTabPurview;
  if (m_links.pTabPurview) {
    // With a program folder of C:\App, the files read are C:\App\Images\Advert\TAB.XML and
    // C:\App\Images\Advert\Domain.XML. This is the folder the download reactions save fresh copies
    // into.
    std::string folder = mainwnd::ProgramFolder() + "\\Images\\Advert\\";
    m_links.pTabPurview->ReadTabXML((folder + "TAB.XML").c_str());
    m_links.pTabPurview->ReadDomainXML((folder + "Domain.XML").c_str());
  }
}

// After this body, members are destroyed in reverse declaration order. The panel host goes first,
// then the reaction objects, ending with the chat reactions, and only once every window slot has
// been emptied here.
CCoreBridge::~CCoreBridge() {
  // In the order the windows depend on each other.
  m_pSideWindows.reset();
  DeleteOwned(m_links.pMainPanel);
  m_pSocialWindows.reset();
  DeleteOwned(m_links.pChatManager);
  DeleteOwned(m_links.pSettingManager);
  DeleteOwned(m_links.pLoginDlg);
  DeleteOwned(m_links.pDownloadManager);
  DeleteOwned(m_links.pTabPurview);
}

// One object can serve several sinks. The login reactions take user and friend-info events, the
// picture reactions personal and image events, and the show-other reactions both the dialog
// service and the settings sink.
IUserEventSink* CCoreBridge::GetUserEventSink() const { return m_pLogin.get(); }
IChatEventSink* CCoreBridge::GetChatEventSink() const { return m_pChat.get(); }
IFriendInfoEventSink* CCoreBridge::GetFriendInfoEventSink() const { return m_pLogin.get(); }
IFindEventSink* CCoreBridge::GetFindEventSink() const { return m_pSearch.get(); }
IPersonalEventSink* CCoreBridge::GetPersonalEventSink() const { return m_pPictures.get(); }
ICommunityEventSink* CCoreBridge::GetCommunityEventSink() const { return m_pGroups.get(); }
IImageEventSink* CCoreBridge::GetImageEventSink() const { return m_pPictures.get(); }
IShowOtherDlg* CCoreBridge::GetShowOtherDlg() const { return m_pShowOther.get(); }
ISettingEventSink* CCoreBridge::GetSettingEventSink() const { return m_pShowOther.get(); }
IDownloadSink* CCoreBridge::GetDownloadSink() const { return m_pDownloads.get(); }

// The panel is stored in m_links before the side windows are created, so they and every reaction
// already see it.
bool CCoreBridge::CreateMainWindows() {
  if (m_links.pMainPanel) return true;
  CMainPanelDlg* panel = new (std::nothrow) CMainPanelDlg(m_pPanelHost.get());
  if (!panel) return false;
  panel->Create(CMainPanelDlg::IDD, nullptr);
  m_links.pMainPanel = panel;
  m_pSideWindows->Create(m_pPanelHost.get());
  return true;
}

// The chat manager is parented to the framework's main window, or to none when there is none. It
// receives the system interfaces, the current user and the core's IMsgtoIM as they are at this
// moment, so the setters and LoadProtocolCore must run first. A later setter call does not reach
// it.
bool CCoreBridge::CreateChatManager() {
  if (m_links.pChatManager) return true;
  CIMChatManager* manager = new (std::nothrow) CIMChatManager;
  if (!manager) return false;
  m_links.pChatManager = manager;
  CWnd* main = AfxGetMainWnd();
  manager->CreateManagerWnd(main ? main->GetSafeHwnd() : nullptr, kChatManagerId);
  manager->SetSystemChat(m_links.pSystemChat, m_links.pSystemCommunity);
  manager->SetCurrentUser(GetCurrentUser());
  CClientApp* app = GetClientApp();
  // Null when the application object or the core's interface is absent.
  manager->SetMsgtoIM(app ? app->m_pMsgtoIM : nullptr);
  manager->SetShowOtherDlg(GetShowOtherDlg());
  return true;
}

// Returns false without the main panel, because the settings window is a child of the panel's
// window. This is why it follows CreateMainWindows.
bool CCoreBridge::CreateSettingManager() {
  if (!m_links.pMainPanel) return false;
  if (m_links.pSettingManager) return true;
  CSettingManager* settings = new (std::nothrow) CSettingManager;
  if (!settings) return false;
  m_links.pSettingManager = settings;
  settings->SetEventSink(GetSettingEventSink());
  CClientApp* app = GetClientApp();
  // The audio-video interface comes from the core, or null when the core's interface was not
  // bound.
  settings->SetNewAudioVideo(app && app->m_pMsgtoIM ? app->m_pMsgtoIM->GetAudioVideo() : nullptr);
  settings->Create(nullptr, nullptr, WS_CHILD | WS_DISABLED, CRect(0, 0, 20, 20), m_links.pMainPanel->GetPanelWnd(),
                   kSettingManagerId);
  return true;
}

bool CCoreBridge::CreateRequestManager() { return m_pSocialWindows->CreateRequestManager(); }

// Unlike the settings manager, this one is still made without a panel, as a window with no parent.
bool CCoreBridge::CreateDownloadManager() {
  if (m_links.pDownloadManager) return true;
  CDownLoadManager* downloads = new (std::nothrow) CDownLoadManager;
  if (!downloads) return false;
  m_links.pDownloadManager = downloads;
  downloads->Create(nullptr, nullptr, WS_CHILD | WS_DISABLED, CRect(0, 0, 20, 20),
                    m_links.pMainPanel ? m_links.pMainPanel->GetPanelWnd() : nullptr, kDownloadManagerId);
  // The sink is set before StartMession, so events of finished downloads reach the download
  // reactions' OnDownloadEvent.
  downloads->SetDownloadSink(GetDownloadSink());
  downloads->StartMession();
  return true;
}

CMSGManagerDlg* CCoreBridge::GetMsgManager() const { return m_pSocialWindows->GetMsgManager(); }
CCreateGroup* CCoreBridge::GetCreateGroupDlg() const { return m_pSocialWindows->GetCreateGroupDlg(); }
int CCoreBridge::GetDialogX() const { return m_pSocialWindows->GetDialogX(); }

// The login operations belong wholly to the login reactions.
bool CCoreBridge::RunLoginDlg() { return m_pLogin->RunLoginDlg(); }
bool CCoreBridge::SendLogin(uint8_t status) { return m_pLogin->SendLogin(status); }
void CCoreBridge::LogOff() { m_pLogin->LogOff(); }
bool CCoreBridge::IsLoggedInOnce() const { return m_pLogin->IsLoggedInOnce(); }
bool CCoreBridge::IsLoggedOff() const { return m_pLogin->IsLoggedOff(); }

void CCoreBridge::OpenChatWithUser(int64_t userId) { m_pChat->OpenChatWithUser(userId); }
void CCoreBridge::OpenFileTransfer(int64_t userId) { m_pChat->OpenFileTransfer(userId); }
void CCoreBridge::StartVideoChat(int64_t userId) { m_pChat->StartVideoChat(userId); }
void CCoreBridge::StartAudioChat(int64_t userId) { m_pChat->StartAudioChat(userId); }
CIMCommentDlg* CCoreBridge::OpenCommunityChat(int64_t groupId) { return m_pChat->OpenCommunityChat(groupId); }

bool CCoreBridge::ShowMsgManagerDlg() { return m_pSocialWindows->ShowMsgManagerDlg(); }
void CCoreBridge::ShowMsgManagerForUser(int64_t userId) { m_pSocialWindows->ShowMsgManagerForUser(userId); }
void CCoreBridge::ShowMsgManagerForGroup(int64_t groupId) { m_pSocialWindows->ShowMsgManagerForGroup(groupId); }
void CCoreBridge::ShowFindMainDlg() { m_pSocialWindows->ShowFindMainDlg(); }
void CCoreBridge::ShowFindGroupPage() { m_pSocialWindows->ShowFindGroupPage(); }
bool CCoreBridge::ShowCreateGroupDlg() { return m_pSocialWindows->ShowCreateGroupDlg(); }
void CCoreBridge::ShowAddFriendDlg(_STRU_FIND_USER_INFO* user) { m_pSocialWindows->ShowAddFriendDlg(user); }
int CCoreBridge::ShowGroupFriendDlg(_STRU_FIND_USER_INFO* user, uint8_t flag) {
  return m_pSocialWindows->ShowGroupFriendDlg(user, flag);
}
void CCoreBridge::ShowRequestAddFrdDlg(_STRU_FIND_USER_INFO* user, const char* text) {
  m_pSocialWindows->ShowRequestAddFrdDlg(user, text);
}
void CCoreBridge::ShowAddBevyDlg(_STRU_FIND_COMMUNITY_INFO* card) { m_pSocialWindows->ShowAddBevyDlg(card); }
int CCoreBridge::ShowAddBevyRSDlg(_STRU_COMMUNITY_JOIN_ASK_RQ* record) {
  return m_pSocialWindows->ShowAddBevyRSDlg(record);
}
void CCoreBridge::ShowFindMsgTipDlg(int64_t userId, const char* text, uint8_t flag) {
  m_pSocialWindows->ShowFindMsgTipDlg(userId, text, flag);
}
int CCoreBridge::ShowFrdInviteDlg(_STRU_COMMUNITY_ANSWER_RQ* record) { return m_pSocialWindows->ShowFrdInviteDlg(record); }

bool CCoreBridge::ToggleMapWnd() { return m_pSideWindows->ToggleMapWnd(); }
void CCoreBridge::UpdateMapOwnInfo() { m_pSideWindows->UpdateMapOwnInfo(); }
void CCoreBridge::MapShowUser(int64_t userId) { m_pSideWindows->MapShowUser(userId); }
void CCoreBridge::HideMapWnd() { m_pSideWindows->HideMapWnd(); }
void CCoreBridge::DockMapToMainPanel() { m_pSideWindows->DockMapToMainPanel(); }
void CCoreBridge::DockMainPanelToMap() { m_pSideWindows->DockMainPanelToMap(); }
void CCoreBridge::ShowColorDlg(int x, int y) { m_pSideWindows->ShowColorDlg(x, y); }
void CCoreBridge::ShowUserTipBar(int64_t userId, const RECT* item, int show) {
  m_pSideWindows->ShowUserTipBar(userId, item, show);
}

// Does nothing without the application object or a name.
void CCoreBridge::CreateAccountMutex(const char* name) {
  CClientApp* app = GetClientApp();
  if (!app || !name) return;
  // An existing mutex of that name means another login of this account: keep nothing.
  HANDLE existing = ::OpenMutexA(MUTEX_ALL_ACCESS, FALSE, name);
  if (existing) {
    ::CloseHandle(existing);
    return;
  }
  // The application keeps at most one account mutex. A new one replaces and closes the handle held
  // before.
  HANDLE created = ::CreateMutexA(nullptr, FALSE, name);
  if (!created) return;
  if (app->m_hAccountMutex) ::CloseHandle(app->m_hAccountMutex);
  app->m_hAccountMutex = created;
}

// The list requests are queued by the download reactions.
void CCoreBridge::RequestDomainXml() { m_pDownloads->RequestDomainXml(); }
void CCoreBridge::RequestVersionXml() { m_pDownloads->RequestVersionXml(); }
void CCoreBridge::RequestAdvertXml() { m_pDownloads->RequestAdvertXml(); }

void CCoreBridge::UpdateCommentMemberNotify(int32_t communityId, int64_t memberId) {
  m_pGroups->UpdateCommentMemberNotify(communityId, memberId);
}

// The call is dropped while no main panel exists.
void CCoreBridge::ShowBombWnd(uint8_t kind, uint16_t first, uint16_t second, const char* text) {
  if (m_links.pMainPanel) m_links.pMainPanel->ShowBombWnd(kind, first, second, text);
}
