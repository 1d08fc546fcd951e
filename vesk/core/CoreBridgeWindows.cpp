// The controller's services for the search, request and message windows.
#include <windows.h>

#include <new>

#include "CAddFrdManageWnd.h"
#include "CCoreBridge.h"
#include "CFindMainDlg.h"
#include "CMSGManagerDlg.h"
#include "CSettingManager.h"
#include "IMainPanel.h"

bool CCoreBridge::ShowMsgManagerDlg() {
  if (!m_pMsgManager) {
    m_pMsgManager = new (std::nothrow) CMSGManagerDlg(nullptr);
    if (!m_pMsgManager) return false;
    m_pMsgManager->Create(CMSGManagerDlg::IDD, CWnd::GetDesktopWindow());
    CRect rect;
    m_pMsgManager->GetWindowRect(&rect);
    m_pMsgManager->SetWindowPos(nullptr, ::GetSystemMetrics(SM_CXFULLSCREEN) / 2 - rect.Width() / 2,
                                ::GetSystemMetrics(SM_CYFULLSCREEN) / 2 - rect.Height() / 2, 0, 0,
                                SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  m_pMsgManager->ShowWindow(SW_SHOWNOACTIVATE);
  return true;
}

void CCoreBridge::ShowMsgManagerForUser(int64_t userId) {
  if (ShowMsgManagerDlg()) m_pMsgManager->SelectFriend(userId);
}

void CCoreBridge::ShowMsgManagerForGroup(int64_t groupId) {
  if (ShowMsgManagerDlg()) m_pMsgManager->SelectGroup(groupId);
}

void CCoreBridge::ShowFindMainDlg() {
  if (!m_pFindMainDlg) return;
  if (!m_pFindMainDlg->m_byOpen) {
    if (m_pFindMainDlg->GetSafeHwnd()) m_pFindMainDlg->DestroyWindow();
    m_pFindMainDlg->Create(CFindMainDlg::IDD, CWnd::GetDesktopWindow());
    m_pFindMainDlg->ShowWindow(SW_SHOWNOACTIVATE);
  }
  m_pFindMainDlg->SetWindowPos(nullptr, m_nDialogX, m_nDialogY, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CCoreBridge::ShowFindGroupPage() {
  ShowFindMainDlg();
  if (m_pFindMainDlg) m_pFindMainDlg->ShowGroupPage();
}

void CCoreBridge::ShowAddFriendDlg(_STRU_FIND_USER_INFO* user) {
  if (m_pRequestManager) m_pRequestManager->ShowAddFrdDlg(user);
}

int CCoreBridge::ShowGroupFriendDlg(_STRU_FIND_USER_INFO* user, uint8_t flag) {
  return m_pRequestManager ? m_pRequestManager->ShowGroupFrdDlg(user, flag) : 0;
}

void CCoreBridge::ShowRequestAddFrdDlg(_STRU_FIND_USER_INFO* user, const char* text) {
  if (m_pRequestManager) m_pRequestManager->ShowRequestAddFrdDlg(user, text);
}

void CCoreBridge::ShowAddBevyDlg(_STRU_FIND_COMMUNITY_INFO* card) {
  if (m_pRequestManager) m_pRequestManager->ShowAddBevyDlg(card);
}

int CCoreBridge::ShowAddBevyRSDlg(_STRU_COMMUNITY_JOIN_ASK_RQ* record) {
  return m_pRequestManager ? m_pRequestManager->ShowAddBevyRSDlg(record) : 0;
}

void CCoreBridge::ShowFindMsgTipDlg(int64_t userId, const char* text, uint8_t flag) {
  if (m_pRequestManager) m_pRequestManager->ShowFindMsgTipDlg(userId, text, flag);
}

int CCoreBridge::ShowFrdInviteDlg(_STRU_COMMUNITY_ANSWER_RQ* record) {
  return m_pRequestManager ? m_pRequestManager->ShowFrdInviteDlg(record) : 0;
}

void CCoreBridge::ShowSetPersonalInfoDlg() {
  if (m_pSettingManager) m_pSettingManager->ShowSetPersonalInfoDlg();
}

void CCoreBridge::ShowSetSysInfoDlg() {
  if (m_pSettingManager) m_pSettingManager->ShowSetSysInfoDlg();
}

void CCoreBridge::ShowSetPerFace() {
  if (m_pSettingManager) m_pSettingManager->ShowSetPerFace();
}

void CCoreBridge::UpdateOwnFace() {
  if (m_pSettingManager) m_pSettingManager->UpdatePerInfoFace();
  if (m_pMainPanel) m_pMainPanel->UpdateOwnInfo();
}

void CCoreBridge::ShowRequestMemberDlg(int32_t groupId) {
  if (m_pSettingManager) m_pSettingManager->ShowRequestMemberDlg(groupId);
}

void CCoreBridge::ShowMemberManager(int32_t groupId) {
  if (m_pSettingManager) m_pSettingManager->ShowMemberManager(groupId);
}

void CCoreBridge::ShowUserInfoDlg(int64_t userId, _STRU_FIND_USER_INFO& info) {
  if (m_pSettingManager) m_pSettingManager->ShowUserInfoDlg(userId, info);
}

void CCoreBridge::ShowFindCommunityInfo(_STRU_FIND_COMMUNITY_INFO& info) {
  if (m_pSettingManager) m_pSettingManager->ShowFindCommunityInfo(info);
}
