#include "CCoreBridge.h"

#include <windows.h>

#include <new>

#include "CAddFrdManageWnd.h"
#include "CChatReactions.h"
#include "CColorDlg.h"
#include "CCreateGroup.h"
#include "CPalvorEx.h"
#include "CUserTipBar.h"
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
#include "IMainPanelHost.h"
#include "CoreGlobals.h"
#include "IChatManager.h"
#include "MainWndEnv.h"
#include "Scrivel.h"

namespace {

// Child ids under the main panel and the hidden main window.
const UINT kSettingManagerId = 218;
const UINT kDownloadManagerId = 218;
const UINT kChatManagerId = 1001;
const UINT kRequestManagerId = 221;

// Deletes one owned object and forgets it.
template <class T>
void DeleteOwned(T*& object) {
  delete object;
  object = nullptr;
}

}  // namespace

CCoreBridge::CCoreBridge() {
  m_links.pWindows = this;
  m_social.pWindows = this;
  m_pChat.reset(new CChatReactions(m_links));
  m_pShowOther.reset(new CShowOtherDlgReactions(m_links, *m_pChat));
  m_pPictures.reset(new CPictureReactions(m_links, *m_pChat));
  m_pLogin.reset(new CLoginReactions(m_links, *m_pShowOther, *m_pPictures));
  m_pSearch.reset(new CSearchReactions(m_links));
  m_pGroups.reset(new CGroupReactions(m_links, *m_pChat, *m_pSearch));
  m_pDownloads.reset(new CDownloadReactions(m_links, *m_pPictures));
  m_social.pShowOther = m_pShowOther.get();
  m_pPanelHost = MakeMainPanelHost(*this);

  m_links.pFindMainDlg = new (std::nothrow) CFindMainDlg(m_social, nullptr);
  m_links.pRequestManager = new (std::nothrow) CAddFrdManageWnd(m_social);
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
  // The panel windows ask nothing of a controller that is going away.
  if (GetMainPanelHost() == m_pPanelHost.get()) SetMainPanelHost(nullptr);
  // In the order the windows depend on each other.
  DeleteOwned(m_pColorDlg);
  DeleteOwned(m_pTipBar);
  DeleteOwned(m_pMapWnd);
  DeleteOwned(m_links.pMainPanel);
  DeleteOwned(m_pMsgManager);
  DeleteOwned(m_links.pChatManager);
  DeleteOwned(m_links.pFindMainDlg);
  DeleteOwned(m_links.pSettingManager);
  DeleteOwned(m_links.pRequestManager);
  DeleteOwned(m_links.pLoginDlg);
  DeleteOwned(m_links.pDownloadManager);
  DeleteOwned(m_links.pTabPurview);
  DeleteOwned(m_pCreateGroup);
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
  SetMainPanelHost(m_pPanelHost.get());
  CMainPanelDlg* panel = new (std::nothrow) CMainPanelDlg;
  if (!panel) return false;
  panel->Create(CMainPanelDlg::IDD, nullptr);
  m_links.pMainPanel = panel;
  // The map window and the friend tip card, made once and kept hidden.
  m_pMapWnd = new (std::nothrow) CPalvorEx(nullptr);
  if (m_pMapWnd && !m_pMapWnd->Create(CPalvorEx::IDD, nullptr)) DeleteOwned(m_pMapWnd);
  m_pTipBar = new (std::nothrow) CUserTipBar(nullptr);
  if (m_pTipBar && !m_pTipBar->Create(CUserTipBar::IDD, nullptr)) DeleteOwned(m_pTipBar);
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

void CCoreBridge::ShowBombWnd(uint8_t kind, uint16_t first, uint16_t second, const char* text) {
  if (m_links.pMainPanel) m_links.pMainPanel->ShowBombWnd(kind, first, second, text);
}

bool CCoreBridge::ToggleMapWnd() {
  CWnd* panel = m_links.pMainPanel ? m_links.pMainPanel->GetPanelWnd() : nullptr;
  if (!m_pMapWnd || !m_pMapWnd->GetSafeHwnd()) return false;
  if (m_pMapWnd->IsWindowVisible()) {
    m_pMapWnd->ShowWindow(SW_HIDE);
    return true;
  }
  m_pMapWnd->LoadMap();
  m_pMapWnd->ShowWindow(SW_SHOW);
  CRect rect;
  if (panel) panel->GetWindowRect(&rect);
  // The map docks on the side facing the screen's centre.
  m_pMapWnd->SetDockLeft(rect.left < ::GetSystemMetrics(SM_CXFULLSCREEN) / 2 ? 1 : 0);
  DockMapToMainPanel();
  return true;
}

void CCoreBridge::UpdateMapOwnInfo() {
  if (m_pMapWnd && m_pMapWnd->GetSafeHwnd()) m_pMapWnd->UpdateOwnInfo();
}

void CCoreBridge::MapShowUser(int64_t userId) {
  if (m_pMapWnd && m_pMapWnd->GetSafeHwnd()) m_pMapWnd->ShowUser(userId);
}

void CCoreBridge::HideMapWnd() {
  if (m_pMapWnd && m_pMapWnd->GetSafeHwnd() && m_pMapWnd->IsWindowVisible() && m_pMapWnd->IsFixed())
    m_pMapWnd->ShowWindow(SW_HIDE);
}

namespace {

// Both windows exist, the map follows, and neither is minimised or maximised.
bool CanDock(CPalvorEx* map, CWnd* panel) {
  if (!map || !map->GetSafeHwnd() || !panel || !panel->GetSafeHwnd() || !map->IsFixed()) return false;
  return !map->IsIconic() && !panel->IsIconic() && !map->IsZoomed() && !panel->IsZoomed();
}

}  // namespace

void CCoreBridge::DockMapToMainPanel() {
  CWnd* panel = m_links.pMainPanel ? m_links.pMainPanel->GetPanelWnd() : nullptr;
  if (!CanDock(m_pMapWnd, panel) || !m_pMapWnd->IsWindowVisible()) return;
  CRect p, m;
  panel->GetWindowRect(&p);
  m_pMapWnd->GetWindowRect(&m);
  int x = m_pMapWnd->GetDockSide() ? p.right : p.left - m.Width();
  m_pMapWnd->SetWindowPos(nullptr, x, p.top, m.Width(), p.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
}

void CCoreBridge::DockMainPanelToMap() {
  CWnd* panel = m_links.pMainPanel ? m_links.pMainPanel->GetPanelWnd() : nullptr;
  if (!CanDock(m_pMapWnd, panel) || !m_pMapWnd->IsWindowVisible()) return;
  CRect p, m, client;
  panel->GetWindowRect(&p);
  panel->GetClientRect(&client);
  m_pMapWnd->GetWindowRect(&m);
  // The map docked on the panel's right: the panel goes left of the map.
  int x = m_pMapWnd->GetDockSide() ? m.left - p.Width() : m.right;
  panel->SetWindowPos(nullptr, x, m.top, p.Width(), m.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
}

void CCoreBridge::ShowColorDlg(int x, int y) {
  CWnd* panel = m_links.pMainPanel ? m_links.pMainPanel->GetPanelWnd() : nullptr;
  if (!panel) return;
  if (!m_pColorDlg) {
    m_pColorDlg = new (std::nothrow) CColorDlg(panel);
    if (!m_pColorDlg) return;
    if (!m_pColorDlg->Create(CColorDlg::IDD, panel)) {
      delete m_pColorDlg;
      m_pColorDlg = nullptr;
      return;
    }
  }
  m_pColorDlg->ShowAt(x, y);
}

void CCoreBridge::ShowUserTipBar(int64_t userId, const RECT* item, int show) {
  if (!m_pTipBar || !m_pTipBar->GetSafeHwnd()) return;
  if (!show || !userId || !item) {
    m_pTipBar->StartHideTimer();
    return;
  }
  CRect client;
  m_pTipBar->GetClientRect(&client);
  int x = item->left - client.Width();
  if (x < 0) x = item->right;
  m_pTipBar->SetWindowPos(nullptr, x, item->top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  m_pTipBar->ShowUser(userId);
}
