#include "CCoreBridge.h"

#include <windows.h>

#include <new>

#include "CAddFrdManageWnd.h"
#include "CClientApp.h"
#include "CDownLoadManager.h"
#include "CFindMainDlg.h"
#include "CLoginDlg.h"
#include "CMSGManagerDlg.h"
#include "CMainPanelDlg.h"
#include "CoreBridgePanelHost.h"
#include "CSettingManager.h"
#include "CTabPurview.h"
#include "CUrlMsger.h"
#include "CoreGlobals.h"
#include "Dunmark.h"
#include "MainWndEnv.h"
#include "Scrivel.h"

namespace {

CCoreBridge* g_pCoreBridge = nullptr;
PFN_CREATE_CHAT_MANAGER g_pfnCreateChatManager = nullptr;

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

std::string AdvertFolder() {
  std::string folder = mainwnd::ProgramFolder() + "\\Images\\Advert";
  ::CreateDirectoryA((mainwnd::ProgramFolder() + "\\Images").c_str(), nullptr);
  ::CreateDirectoryA(folder.c_str(), nullptr);
  return folder + "\\";
}

}  // namespace

CCoreBridge* GetCoreBridge() { return g_pCoreBridge; }

void CCoreBridge::SetChatManagerFactory(PFN_CREATE_CHAT_MANAGER factory) { g_pfnCreateChatManager = factory; }

CCoreBridge::CCoreBridge() {
  g_pCoreBridge = this;
  m_pFindMainDlg = new (std::nothrow) CFindMainDlg(nullptr);
  m_pRequestManager = new (std::nothrow) CAddFrdManageWnd;
  m_pTabPurview = new (std::nothrow) CTabPurview;
  m_nDialogX = ::GetSystemMetrics(SM_CXFULLSCREEN) / 2 - 200;
  m_nDialogY = ::GetSystemMetrics(SM_CYFULLSCREEN) / 2 - 150;
  if (m_pTabPurview) {
    std::string folder = mainwnd::ProgramFolder() + "\\Images\\Advert\\";
    m_pTabPurview->ReadTabXML((folder + "TAB.XML").c_str());
    m_pTabPurview->ReadDomainXML((folder + "Domain.XML").c_str());
  }
}

CCoreBridge::~CCoreBridge() {
  if (g_pCoreBridge == this) g_pCoreBridge = nullptr;
  // In the order the windows depend on each other; each deletion guarded.
  DeleteGuarded(m_pMainPanel);
  DeleteGuarded(m_pMsgManager);
  DeleteGuarded(m_pChatManager);
  DeleteGuarded(m_pFindMainDlg);
  DeleteGuarded(m_pSettingManager);
  DeleteGuarded(m_pRequestManager);
  DeleteGuarded(m_pLoginDlg);
  DeleteGuarded(m_pDownloadManager);
  DeleteGuarded(m_pTabPurview);
}

bool CCoreBridge::Note(const std::string& call) {
  WriteLog(2, "system", "notice: %s", call.c_str());
  if (m_received.size() >= 10000) m_received.erase(m_received.begin());
  m_received.push_back(call);
  return true;
}

bool CCoreBridge::HasReceived(const std::string& call) const {
  for (const std::string& c : m_received)
    if (c == call) return true;
  return false;
}

bool CCoreBridge::CreateMainWindows() {
  if (m_pMainPanel) return true;
  InstallMainPanelHost();
  CMainPanelDlg* panel = new (std::nothrow) CMainPanelDlg;
  if (!panel) return false;
  panel->Create(CMainPanelDlg::IDD, nullptr);
  m_pMainPanel = panel;
  return true;
}

bool CCoreBridge::CreateChatManager() {
  if (m_pChatManager || !g_pfnCreateChatManager) return m_pChatManager != nullptr;
  m_pChatManager = g_pfnCreateChatManager();
  if (!m_pChatManager) return false;
  CWnd* main = AfxGetMainWnd();
  m_pChatManager->CreateManagerWnd(main ? main->GetSafeHwnd() : nullptr, kChatManagerId);
  m_pChatManager->SetSystemChat(m_pSystemChat, m_pSystemCommunity);
  m_pChatManager->SetCurrentUser(GetCurrentUser());
  CClientApp* app = GetClientApp();
  m_pChatManager->SetMsgtoIM(app ? app->m_pMsgtoIM : nullptr);
  m_pChatManager->SetShowOtherDlg(this);
  return true;
}

bool CCoreBridge::CreateSettingManager() {
  if (!m_pMainPanel) return false;
  if (m_pSettingManager) return true;
  m_pSettingManager = new (std::nothrow) CSettingManager;
  if (!m_pSettingManager) return false;
  m_pSettingManager->SetEventSink(this);
  CClientApp* app = GetClientApp();
  m_pSettingManager->SetNewAudioVideo(app && app->m_pMsgtoIM ? app->m_pMsgtoIM->GetAudioVideo() : nullptr);
  m_pSettingManager->Create(nullptr, nullptr, WS_CHILD | WS_DISABLED, CRect(0, 0, 20, 20),
                            m_pMainPanel->GetPanelWnd(), kSettingManagerId);
  return true;
}

bool CCoreBridge::CreateRequestManager() {
  if (!m_pRequestManager || m_pRequestManager->GetSafeHwnd()) return m_pRequestManager != nullptr;
  return m_pRequestManager->Create(nullptr, nullptr, WS_CHILD | WS_DISABLED, CRect(0, 0, 20, 20),
                                   m_pMainPanel ? m_pMainPanel->GetPanelWnd() : nullptr, kRequestManagerId) != FALSE;
}

bool CCoreBridge::CreateDownloadManager() {
  if (m_pDownloadManager) return true;
  m_pDownloadManager = new (std::nothrow) CDownLoadManager;
  if (!m_pDownloadManager) return false;
  m_pDownloadManager->Create(nullptr, nullptr, WS_CHILD | WS_DISABLED, CRect(0, 0, 20, 20),
                             m_pMainPanel ? m_pMainPanel->GetPanelWnd() : nullptr, kDownloadManagerId);
  m_pDownloadManager->SetDownloadSink(this);
  m_pDownloadManager->StartMession();
  return true;
}

void CCoreBridge::ShowFriendInfoDlg(int64_t userId) {
  if (m_pSettingManager) m_pSettingManager->ShowFriendInfoDlg(userId);
}

void CCoreBridge::ShowGroupInfoDlg(int32_t groupId) {
  if (m_pSettingManager) m_pSettingManager->ShowGrounpInfoDlg(groupId);
}

void CCoreBridge::ShowCommunityCard(int32_t groupId) {
  if (m_pSettingManager) m_pSettingManager->ShowCommunityCard(groupId);
}

void CCoreBridge::ShowVideoSettingDlg() {
  if (m_pSettingManager) m_pSettingManager->ShowVideoSettingDlg();
}

void CCoreBridge::ShowAudioSettingDlg() {
  if (m_pSettingManager) m_pSettingManager->ShowAudioSettingDlg();
}

void CCoreBridge::CreateAccountMutex(const char* name) {
  Note(std::string("CreateAccountMutex ") + (name ? name : ""));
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

void CCoreBridge::QueueAdvertDownload(const char* path, uint8_t kind) {
  CCurrentUser* user = GetCurrentUser();
  if (!m_pDownloadManager || !user) return;
  std::string url = "http://" + CUrlMsger::GetWebDowloadLink() + path;
  for (char& c : url)
    if (c == '\\') c = '/';
  m_pDownloadManager->AddDownLoadMession(url.c_str(), AdvertFolder().c_str(),
                                         user->GetUserInfo()->GetUserPrimaryInfo()->GetUserId(), kind);
}

void CCoreBridge::RequestDomainXml() {
  Note("RequestDomainXml");
  QueueAdvertDownload("/Upload/Domain.xml", 7);
}

void CCoreBridge::RequestVersionXml() {
  Note("RequestVersionXml");
  QueueAdvertDownload("/Upload/Ver.XML", 6);
  QueueAdvertDownload("/Upload/TAB.XML", 5);
}

void CCoreBridge::RequestAdvertXml() {
  Note("RequestAdvertXml");
  QueueAdvertDownload("/Upload/advertise.xml", 1);
}

void CCoreBridge::UpdateCommentMemberNotify(int32_t id, int64_t member) {
  Note("UpdateCommentMemberNotify " + Num(id) + " " + Num(member));
}

void CCoreBridge::ShowBombWnd(uint8_t kind, uint16_t, uint16_t, const char* text) {
  Note("ShowBombWnd " + Num(kind) + " " + (text ? text : ""));
}

void CCoreBridge::OnDownloadEvent(uint8_t kind, uint8_t failed, int64_t* id) {
  Note("OnDownloadEvent " + Num(kind) + " " + Num(failed) + " " + Num(id ? *id : 0));
  if (failed || !m_pTabPurview) return;
  // The domain list serves the appraisal pages; the other kinds are handled
  // by the download and advert reactions.
  if (kind == 7)
    m_pTabPurview->ReadDomainXML((mainwnd::ProgramFolder() + "\\Images\\Advert\\Domain.XML").c_str());
}
