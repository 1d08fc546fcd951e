#include "CCoreBridge.h"

#include <windows.h>

#include <new>

#include "CAddFrdManageWnd.h"
#include "CChatReactions.h"
#include "CClientApp.h"
#include "CDownLoadManager.h"
#include "CDownloadReactions.h"
#include "CFindMainDlg.h"
#include "CIMChatManager.h"
#include "CGroupReactions.h"
#include "CLoginDlg.h"
#include "CLoginReactions.h"
#include "CMSGManagerDlg.h"
#include "CMainPanelDlg.h"
#include "CPictureReactions.h"
#include "CSearchReactions.h"
#include "CSettingManager.h"
#include "CShowOtherDlgReactions.h"
#include "CTabPurview.h"
#include "CoreBridgePanelHost.h"
#include "CoreGlobals.h"
#include "IChatManager.h"
#include "MainWndEnv.h"
#include "Scrivel.h"

namespace {

CCoreBridge* g_pCoreBridge = nullptr;

// Child ids under the main panel and the hidden main window.
const UINT kSettingManagerId = 218;
const UINT kDownloadManagerId = 218;
const UINT kChatManagerId = 1001;
const UINT kRequestManagerId = 221;

// Deletes one owned object; an exception from its destructor is dropped so
// the next deletion still runs.
template <class T>
void DeleteGuarded(T*& object) {
  try {
    delete object;
  } catch (...) {
  }
  object = nullptr;
}

}  // namespace

CCoreBridge* GetCoreBridge() { return g_pCoreBridge; }

CCoreBridge::CCoreBridge() {
  g_pCoreBridge = this;
  m_links.pWindows = this;
  m_pChat.reset(new CChatReactions(m_links));
  m_pShowOther.reset(new CShowOtherDlgReactions(m_links, *m_pChat));
  m_pPictures.reset(new CPictureReactions(m_links, *m_pChat));
  m_pLogin.reset(new CLoginReactions(m_links, *m_pShowOther, *m_pPictures));
  m_pSearch.reset(new CSearchReactions(m_links));
  m_pGroups.reset(new CGroupReactions(m_links, *m_pChat, *m_pSearch));
  m_pDownloads.reset(new CDownloadReactions(m_links));

  m_links.pFindMainDlg = new (std::nothrow) CFindMainDlg(nullptr);
  m_links.pRequestManager = new (std::nothrow) CAddFrdManageWnd;
  m_links.pTabPurview = new (std::nothrow) CTabPurview;
  m_nDialogX = ::GetSystemMetrics(SM_CXFULLSCREEN) / 2 - 200;
  m_nDialogY = ::GetSystemMetrics(SM_CYFULLSCREEN) / 2 - 150;
  if (m_links.pTabPurview) {
    std::string folder = mainwnd::ProgramFolder() + "\\Images\\Advert\\";
    m_links.pTabPurview->ReadTabXML((folder + "TAB.XML").c_str());
    m_links.pTabPurview->ReadDomainXML((folder + "Domain.XML").c_str());
  }
}

CCoreBridge::~CCoreBridge() {
  if (g_pCoreBridge == this) g_pCoreBridge = nullptr;
  // In the order the windows depend on each other; each deletion guarded.
  DeleteGuarded(m_links.pMainPanel);
  DeleteGuarded(m_pMsgManager);
  DeleteGuarded(m_links.pChatManager);
  DeleteGuarded(m_links.pFindMainDlg);
  DeleteGuarded(m_links.pSettingManager);
  DeleteGuarded(m_links.pRequestManager);
  DeleteGuarded(m_links.pLoginDlg);
  DeleteGuarded(m_links.pDownloadManager);
  DeleteGuarded(m_links.pTabPurview);
}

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

bool CCoreBridge::CreateMainWindows() {
  if (m_links.pMainPanel) return true;
  InstallMainPanelHost();
  CMainPanelDlg* panel = new (std::nothrow) CMainPanelDlg;
  if (!panel) return false;
  panel->Create(CMainPanelDlg::IDD, nullptr);
  m_links.pMainPanel = panel;
  return true;
}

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
  manager->SetMsgtoIM(app ? app->m_pMsgtoIM : nullptr);
  manager->SetShowOtherDlg(GetShowOtherDlg());
  return true;
}

bool CCoreBridge::CreateSettingManager() {
  if (!m_links.pMainPanel) return false;
  if (m_links.pSettingManager) return true;
  CSettingManager* settings = new (std::nothrow) CSettingManager;
  if (!settings) return false;
  m_links.pSettingManager = settings;
  settings->SetEventSink(GetSettingEventSink());
  CClientApp* app = GetClientApp();
  settings->SetNewAudioVideo(app && app->m_pMsgtoIM ? app->m_pMsgtoIM->GetAudioVideo() : nullptr);
  settings->Create(nullptr, nullptr, WS_CHILD | WS_DISABLED, CRect(0, 0, 20, 20), m_links.pMainPanel->GetPanelWnd(),
                   kSettingManagerId);
  return true;
}

bool CCoreBridge::CreateRequestManager() {
  CAddFrdManageWnd* requests = m_links.pRequestManager;
  if (!requests || requests->GetSafeHwnd()) return requests != nullptr;
  return requests->Create(nullptr, nullptr, WS_CHILD | WS_DISABLED, CRect(0, 0, 20, 20),
                          m_links.pMainPanel ? m_links.pMainPanel->GetPanelWnd() : nullptr, kRequestManagerId) != FALSE;
}

bool CCoreBridge::CreateDownloadManager() {
  if (m_links.pDownloadManager) return true;
  CDownLoadManager* downloads = new (std::nothrow) CDownLoadManager;
  if (!downloads) return false;
  m_links.pDownloadManager = downloads;
  downloads->Create(nullptr, nullptr, WS_CHILD | WS_DISABLED, CRect(0, 0, 20, 20),
                    m_links.pMainPanel ? m_links.pMainPanel->GetPanelWnd() : nullptr, kDownloadManagerId);
  downloads->SetDownloadSink(GetDownloadSink());
  downloads->StartMession();
  return true;
}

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

void CCoreBridge::CreateAccountMutex(const char* name) {
  CClientApp* app = GetClientApp();
  if (!app || !name) return;
  // An existing mutex of that name means another login of this account: keep nothing.
  HANDLE existing = ::OpenMutexA(MUTEX_ALL_ACCESS, FALSE, name);
  if (existing) {
    ::CloseHandle(existing);
    return;
  }
  HANDLE created = ::CreateMutexA(nullptr, FALSE, name);
  if (!created) return;
  if (app->m_hAccountMutex) ::CloseHandle(app->m_hAccountMutex);
  app->m_hAccountMutex = created;
}

void CCoreBridge::RequestDomainXml() { m_pDownloads->RequestDomainXml(); }
void CCoreBridge::RequestVersionXml() { m_pDownloads->RequestVersionXml(); }
void CCoreBridge::RequestAdvertXml() { m_pDownloads->RequestAdvertXml(); }

void CCoreBridge::UpdateCommentMemberNotify(int32_t communityId, int64_t memberId) {
  m_pGroups->UpdateCommentMemberNotify(communityId, memberId);
}

// The news pop-up is not made yet: a pushed news item is not shown.
void CCoreBridge::ShowBombWnd(uint8_t, uint16_t, uint16_t, const char*) {}

bool CCoreBridge::ToggleMapWnd() { return false; }

// The friend tip window is not made yet: nothing shows (logged once).
void CCoreBridge::ShowUserTipBar(int64_t, const RECT*, int show) {
  static bool logged = false;
  if (!show || logged) return;
  logged = true;
  WriteLog(2, "system", "friend tip window not available yet");
}
