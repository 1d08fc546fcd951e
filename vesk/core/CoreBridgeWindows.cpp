// The controller's window services: the search, request and message windows
// and the settings manager's dialogs.
#include <windows.h>

#include <new>

#include "CAddFrdManageWnd.h"
#include "CCoreBridge.h"
#include "CCreateGroup.h"
#include "CFindMainDlg.h"
#include "CMSGManagerDlg.h"
#include "CSettingManager.h"
#include "CUrlMsger.h"
#include "IMainPanel.h"

// This returns false when allocation, window creation or the dialog's readiness check fails. It
// leaves the pointer null in that case, so the next call tries again from scratch.
bool CCoreBridge::ShowMsgManagerDlg() {
  // Made on first use; made again when its window is gone (an initialisation
  // without own data, before a login, fails and destroys it).
  if (m_pMsgManager && !::IsWindow(m_pMsgManager->GetSafeHwnd())) {
    delete m_pMsgManager;
    m_pMsgManager = nullptr;
  }
  if (!m_pMsgManager) {
    // nothrow makes a failed allocation return null instead of throwing, so the check on the next
    // line can catch it.
    m_pMsgManager = new (std::nothrow) CMSGManagerDlg(m_social, nullptr);
    if (!m_pMsgManager) return false;
    if (!m_pMsgManager->Create(CMSGManagerDlg::IDD, CWnd::GetDesktopWindow()) || !m_pMsgManager->GetSafeHwnd() ||
        !m_pMsgManager->IsReady()) {
      delete m_pMsgManager;
      m_pMsgManager = nullptr;
      return false;
    }
    CRect rect;
    m_pMsgManager->GetWindowRect(&rect);
    // The window is centred on the full-screen work area by subtracting half its size. For
    // example, a width of 1920 and a window 600 wide give x = 960 - 300 = 660.
    m_pMsgManager->SetWindowPos(nullptr, ::GetSystemMetrics(SM_CXFULLSCREEN) / 2 - rect.Width() / 2,
                                ::GetSystemMetrics(SM_CYFULLSCREEN) / 2 - rect.Height() / 2, 0, 0,
                                SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  // The window is shown on every call, even when it is already open, without taking focus from the
  // current window.
  m_pMsgManager->ShowWindow(SW_SHOWNOACTIVATE);
  return true;
}

void CCoreBridge::ShowMsgManagerForUser(int64_t userId) {
  // The user is selected only after a successful show, so the pointer is known to be non-null
  // here.
  if (ShowMsgManagerDlg()) m_pMsgManager->SelectFriend(userId);
}

void CCoreBridge::ShowMsgManagerForGroup(int64_t groupId) {
  if (ShowMsgManagerDlg()) m_pMsgManager->SelectGroup(groupId);
}

void CCoreBridge::ShowFindMainDlg() {
  if (!m_links.pFindMainDlg) return;
  // A closed search window may still own a handle. It is destroyed first so that Create does not
  // run on a window object that is already attached.
  if (!m_links.pFindMainDlg->IsOpen()) {
    if (m_links.pFindMainDlg->GetSafeHwnd()) m_links.pFindMainDlg->DestroyWindow();
    m_links.pFindMainDlg->Create(CFindMainDlg::IDD, CWnd::GetDesktopWindow());
    m_links.pFindMainDlg->ShowWindow(SW_SHOWNOACTIVATE);
  }
  // The window is moved to the stored dialog position on every call, including when it was already
  // open.
  m_links.pFindMainDlg->SetWindowPos(nullptr, m_nDialogX, m_nDialogY, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CCoreBridge::ShowFindGroupPage() {
  ShowFindMainDlg();
  if (m_links.pFindMainDlg) m_links.pFindMainDlg->ShowGroupPage();
}

// Groups are created on the service's web site, in the create-group window
// (made on first use, its page loaded afresh each time). A service without a
// web site (the built-in one) creates them through the protocol core
// (command 520): the find wizard's own create-group pages, on its group tab.
bool CCoreBridge::ShowCreateGroupDlg() {
  if (CUrlMsger::GetWebSiteLink().empty()) {
    ShowFindMainDlg();
    // ShowFindGroupPage calls ShowFindMainDlg again. The second call finds the window open and
    // only repositions it.
    ShowFindGroupPage();
    // If creating the search window failed, the create-group pages cannot start, so false is
    // returned.
    if (!m_links.pFindMainDlg || !m_links.pFindMainDlg->GetSafeHwnd()) return false;
    m_links.pFindMainDlg->StartCreateGroup();
    return true;
  }
  if (!m_pCreateGroup) {
    // Created once and then kept. A later call reuses the window and only reloads its page.
    m_pCreateGroup = new (std::nothrow) CCreateGroup(GetCommunityEventSink());
    if (!m_pCreateGroup) return false;
    if (!m_pCreateGroup->Create(CCreateGroup::IDD, nullptr)) {
      delete m_pCreateGroup;
      m_pCreateGroup = nullptr;
      return false;
    }
  }
  m_pCreateGroup->LoadCreatePage();
  m_pCreateGroup->ShowWindow(SW_SHOW);
  // Success means the window is visible after ShowWindow, not that the page finished loading.
  return m_pCreateGroup->IsWindowVisible() != FALSE;
}

void CCoreBridge::ShowAddFriendDlg(_STRU_FIND_USER_INFO* user) {
  if (m_links.pRequestManager) m_links.pRequestManager->ShowAddFrdDlg(user);
}

int CCoreBridge::ShowGroupFriendDlg(_STRU_FIND_USER_INFO* user, uint8_t flag) {
  // Returns 0 when no request manager is linked; otherwise it returns the manager's own result.
  return m_links.pRequestManager ? m_links.pRequestManager->ShowGroupFrdDlg(user, flag) : 0;
}

void CCoreBridge::ShowRequestAddFrdDlg(_STRU_FIND_USER_INFO* user, const char* text) {
  if (m_links.pRequestManager) m_links.pRequestManager->ShowRequestAddFrdDlg(user, text);
}

void CCoreBridge::ShowAddBevyDlg(_STRU_FIND_COMMUNITY_INFO* card) {
  if (m_links.pRequestManager) m_links.pRequestManager->ShowAddBevyDlg(card);
}

// Same pattern: the manager's result, or 0 when none is linked.
int CCoreBridge::ShowAddBevyRSDlg(_STRU_COMMUNITY_JOIN_ASK_RQ* record) {
  return m_links.pRequestManager ? m_links.pRequestManager->ShowAddBevyRSDlg(record) : 0;
}

void CCoreBridge::ShowFindMsgTipDlg(int64_t userId, const char* text, uint8_t flag) {
  if (m_links.pRequestManager) m_links.pRequestManager->ShowFindMsgTipDlg(userId, text, flag);
}

int CCoreBridge::ShowFrdInviteDlg(_STRU_COMMUNITY_ANSWER_RQ* record) {
  return m_links.pRequestManager ? m_links.pRequestManager->ShowFrdInviteDlg(record) : 0;
}

void CCoreBridge::ShowSetPersonalInfoDlg() {
  if (m_links.pSettingManager) m_links.pSettingManager->ShowSetPersonalInfoDlg();
}

void CCoreBridge::ShowSetSysInfoDlg() {
  if (m_links.pSettingManager) m_links.pSettingManager->ShowSetSysInfoDlg();
}

void CCoreBridge::ShowSetPerFace() {
  if (m_links.pSettingManager) m_links.pSettingManager->ShowSetPerFace();
}

// Same order as above: settings face, panel own info, then the map. The map step runs
// unconditionally.
void CCoreBridge::UpdateOwnFace() {
  if (m_links.pSettingManager) m_links.pSettingManager->UpdatePerInfoFace();
  if (m_links.pMainPanel) m_links.pMainPanel->UpdateOwnInfo();
  UpdateMapOwnInfo();
}

void CCoreBridge::ShowRequestMemberDlg(int32_t groupId) {
  if (m_links.pSettingManager) m_links.pSettingManager->ShowRequestMemberDlg(groupId);
}

void CCoreBridge::ShowMemberManager(int32_t groupId) {
  if (m_links.pSettingManager) m_links.pSettingManager->ShowMemberManager(groupId);
}

void CCoreBridge::ShowUserInfoDlg(int64_t userId, _STRU_FIND_USER_INFO& info) {
  if (m_links.pSettingManager) m_links.pSettingManager->ShowUserInfoDlg(userId, info);
}

void CCoreBridge::ShowFindCommunityInfo(_STRU_FIND_COMMUNITY_INFO& info) {
  if (m_links.pSettingManager) m_links.pSettingManager->ShowFindCommunityInfo(info);
}

void CCoreBridge::ShowFriendInfoDlg(int64_t userId) {
  if (m_links.pSettingManager) m_links.pSettingManager->ShowFriendInfoDlg(userId);
}

// Forwarded under the settings manager's own method name.
void CCoreBridge::ShowGroupInfoDlg(int32_t groupId) {
  if (m_links.pSettingManager) m_links.pSettingManager->ShowGrounpInfoDlg(groupId);
}

void CCoreBridge::ShowCommunityCard(int32_t groupId) {
  if (m_links.pSettingManager) m_links.pSettingManager->ShowCommunityCard(groupId);
}

void CCoreBridge::ShowVideoSettingDlg() {
  if (m_links.pSettingManager) m_links.pSettingManager->ShowVideoSettingDlg();
}

void CCoreBridge::ShowAudioSettingDlg() {
  if (m_links.pSettingManager) m_links.pSettingManager->ShowAudioSettingDlg();
}
