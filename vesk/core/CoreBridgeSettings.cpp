// The controller's services of the settings manager: the settings, profile
// and group dialogs, and the own face shown again after a change.
#include <windows.h>

#include "CCoreBridge.h"
#include "CSettingManager.h"
#include "IMainPanel.h"

// Like every service in this file, this does nothing while the settings manager is not linked yet.
void CCoreBridge::ShowSetPersonalInfoDlg() {
  if (m_links.pSettingManager) m_links.pSettingManager->ShowSetPersonalInfoDlg();
}

void CCoreBridge::ShowSetSysInfoDlg() {
  if (m_links.pSettingManager) m_links.pSettingManager->ShowSetSysInfoDlg();
}

void CCoreBridge::ShowSetPerFace() {
  if (m_links.pSettingManager) m_links.pSettingManager->ShowSetPerFace();
}

// The order is: the settings manager's face first, then the panel's own-info display, then the
// map. The map update runs even when neither manager is linked.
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

// The info record goes by reference, so the settings manager works on the caller's object.
void CCoreBridge::ShowUserInfoDlg(int64_t userId, _STRU_FIND_USER_INFO& info) {
  if (m_links.pSettingManager) m_links.pSettingManager->ShowUserInfoDlg(userId, info);
}

void CCoreBridge::ShowFindCommunityInfo(_STRU_FIND_COMMUNITY_INFO& info) {
  if (m_links.pSettingManager) m_links.pSettingManager->ShowFindCommunityInfo(info);
}

void CCoreBridge::ShowFriendInfoDlg(int64_t userId) {
  if (m_links.pSettingManager) m_links.pSettingManager->ShowFriendInfoDlg(userId);
}

void CCoreBridge::ShowGroupInfoDlg(int32_t groupId) {
  if (m_links.pSettingManager) m_links.pSettingManager->ShowGrounpInfoDlg(groupId);
}

void CCoreBridge::ShowCommunityCard(int32_t groupId) {
  if (m_links.pSettingManager) m_links.pSettingManager->ShowCommunityCard(groupId);
}

// The video and audio setting dialogs are reached only through the settings manager.
void CCoreBridge::ShowVideoSettingDlg() {
  if (m_links.pSettingManager) m_links.pSettingManager->ShowVideoSettingDlg();
}

void CCoreBridge::ShowAudioSettingDlg() {
  if (m_links.pSettingManager) m_links.pSettingManager->ShowAudioSettingDlg();
}
