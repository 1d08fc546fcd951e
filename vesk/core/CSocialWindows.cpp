/*
 * Makes the find wizard and the request manager with the controller and stores them in the shared
 * links, where the search reactions and the other helpers reach them. Either may be null when
 * allocation fails, which every forwarder here checks. The message manager and the create-group
 * window are made on first use and are made again after a failed creation. The destructor deletes
 * all four and resets the two link pointers, so nothing reached through the links outlives this
 * object.
 */
#include "CSocialWindows.h"

#include <VeskAfx.h>

#include <new>

#include "CAddFrdManageWnd.h"
#include "CCreateGroup.h"
#include "CFindMainDlg.h"
#include "CMSGManagerDlg.h"
#include "CUrlMsger.h"
#include "IMainPanel.h"

namespace {

// The request manager's child id under the main panel.
const UINT kRequestManagerId = 221;

template <class T>
void DeleteOwned(T*& object) {
  delete object;
  object = nullptr;
}

}  // namespace

CSocialWindows::CSocialWindows(tagCoreLinks& links, const tagSocialLinks& social, ICommunityEventSink& groups)
    : m_links(links), m_social(social), m_groups(groups) {
  m_links.pFindMainDlg = new (std::nothrow) CFindMainDlg(m_social, nullptr);
  m_links.pRequestManager = new (std::nothrow) CAddFrdManageWnd(m_social);
  // The find wizard's point is set once, 200 left of and 150 above the centre of the work area: on
  // a 1920 by 1080 area that is 760, 390.
  m_nDialogX = ::GetSystemMetrics(SM_CXFULLSCREEN) / 2 - 200;
  m_nDialogY = ::GetSystemMetrics(SM_CYFULLSCREEN) / 2 - 150;
}

CSocialWindows::~CSocialWindows() {
  DeleteOwned(m_pMsgManager);
  DeleteOwned(m_links.pFindMainDlg);
  DeleteOwned(m_links.pRequestManager);
  DeleteOwned(m_pCreateGroup);
}

bool CSocialWindows::CreateRequestManager() {
  CAddFrdManageWnd* requests = m_links.pRequestManager;
  // An existing window counts as success; a missing object counts as failure.
  if (!requests || requests->GetSafeHwnd()) return requests != nullptr;
  // The window is a disabled 20-by-20 child of the main panel with id 221; without a panel it gets
  // no parent.
  return requests->Create(nullptr, nullptr, WS_CHILD | WS_DISABLED, CRect(0, 0, 20, 20),
                          m_links.pMainPanel ? m_links.pMainPanel->GetPanelWnd() : nullptr, kRequestManagerId) != FALSE;
}

bool CSocialWindows::ShowMsgManagerDlg() {
  // Made on first use; made again when its window is gone (an initialisation
  // without own data, before a login, fails and destroys it).
  if (m_pMsgManager && !::IsWindow(m_pMsgManager->GetSafeHwnd())) DeleteOwned(m_pMsgManager);
  if (!m_pMsgManager) {
    m_pMsgManager = new (std::nothrow) CMSGManagerDlg(m_social, nullptr);
    if (!m_pMsgManager) return false;
    // A dialog that is not ready also counts as a failure, and the object is deleted so the next
    // call builds it anew.
    if (!m_pMsgManager->Create(CMSGManagerDlg::IDD, CWnd::GetDesktopWindow()) || !m_pMsgManager->GetSafeHwnd() ||
        !m_pMsgManager->IsReady()) {
      DeleteOwned(m_pMsgManager);
      return false;
    }
    CRect rect;
    m_pMsgManager->GetWindowRect(&rect);
    // Centred on the work area only at creation; later calls leave it where it is.
    m_pMsgManager->SetWindowPos(nullptr, ::GetSystemMetrics(SM_CXFULLSCREEN) / 2 - rect.Width() / 2,
                                ::GetSystemMetrics(SM_CYFULLSCREEN) / 2 - rect.Height() / 2, 0, 0,
                                SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  m_pMsgManager->ShowWindow(SW_SHOWNOACTIVATE);
  return true;
}

void CSocialWindows::ShowMsgManagerForUser(int64_t userId) {
  if (ShowMsgManagerDlg()) m_pMsgManager->SelectFriend(userId);
}

void CSocialWindows::ShowMsgManagerForGroup(int64_t groupId) {
  if (ShowMsgManagerDlg()) m_pMsgManager->SelectGroup(groupId);
}

void CSocialWindows::ShowFindMainDlg() {
  CFindMainDlg* wizard = m_links.pFindMainDlg;
  if (!wizard) return;
  // A wizard that is not open has any old window destroyed and a new one made, so each reopening
  // starts fresh; an open wizard is only moved.
  if (!wizard->IsOpen()) {
    if (wizard->GetSafeHwnd()) wizard->DestroyWindow();
    wizard->Create(CFindMainDlg::IDD, CWnd::GetDesktopWindow());
    wizard->ShowWindow(SW_SHOWNOACTIVATE);
  }
  // Every call puts the wizard back at the point set in the constructor.
  wizard->SetWindowPos(nullptr, m_nDialogX, m_nDialogY, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CSocialWindows::ShowFindGroupPage() {
  ShowFindMainDlg();
  if (m_links.pFindMainDlg) m_links.pFindMainDlg->ShowGroupPage();
}

// Groups are created on the service's web site, in the create-group window
// (made on first use, its page loaded afresh each time). A service without a
// web site (the built-in one) creates them through the protocol core
// (command 520): the find wizard's own create-group pages, on its group tab.
bool CSocialWindows::ShowCreateGroupDlg() {
  if (CUrlMsger::GetWebSiteLink().empty()) {
    ShowFindMainDlg();
    ShowFindGroupPage();
    // Fails when the wizard has no window to start the create-group pages in.
    if (!m_links.pFindMainDlg || !m_links.pFindMainDlg->GetSafeHwnd()) return false;
    m_links.pFindMainDlg->StartCreateGroup();
    return true;
  }
  if (!m_pCreateGroup) {
    m_pCreateGroup = new (std::nothrow) CCreateGroup(&m_groups);
    if (!m_pCreateGroup) return false;
    if (!m_pCreateGroup->Create(CCreateGroup::IDD, nullptr)) {
      DeleteOwned(m_pCreateGroup);
      return false;
    }
  }
  m_pCreateGroup->LoadCreatePage();
  m_pCreateGroup->ShowWindow(SW_SHOW);
  // The result is whether the window ended up visible.
  return m_pCreateGroup->IsWindowVisible() != FALSE;
}

void CSocialWindows::ShowAddFriendDlg(_STRU_FIND_USER_INFO* user) {
  if (m_links.pRequestManager) m_links.pRequestManager->ShowAddFrdDlg(user);
}

int CSocialWindows::ShowGroupFriendDlg(_STRU_FIND_USER_INFO* user, uint8_t flag) {
  // The forwarders that return int give 0 when there is no request manager.
  return m_links.pRequestManager ? m_links.pRequestManager->ShowGroupFrdDlg(user, flag) : 0;
}

void CSocialWindows::ShowRequestAddFrdDlg(_STRU_FIND_USER_INFO* user, const char* text) {
  if (m_links.pRequestManager) m_links.pRequestManager->ShowRequestAddFrdDlg(user, text);
}

void CSocialWindows::ShowAddBevyDlg(_STRU_FIND_COMMUNITY_INFO* card) {
  if (m_links.pRequestManager) m_links.pRequestManager->ShowAddBevyDlg(card);
}

int CSocialWindows::ShowAddBevyRSDlg(_STRU_COMMUNITY_JOIN_ASK_RQ* record) {
  return m_links.pRequestManager ? m_links.pRequestManager->ShowAddBevyRSDlg(record) : 0;
}

void CSocialWindows::ShowFindMsgTipDlg(int64_t userId, const char* text, uint8_t flag) {
  if (m_links.pRequestManager) m_links.pRequestManager->ShowFindMsgTipDlg(userId, text, flag);
}

int CSocialWindows::ShowFrdInviteDlg(_STRU_COMMUNITY_ANSWER_RQ* record) {
  return m_links.pRequestManager ? m_links.pRequestManager->ShowFrdInviteDlg(record) : 0;
}
