#include "CSettingManager.h"

#include "ImFindRecords.h"

namespace {
// Keeps the record list bounded however long the program runs.
const size_t kMaxRequests = 1000;
}  // namespace

CSettingManager::CSettingManager() = default;

CSettingManager::~CSettingManager() {
  if (m_hWnd) DestroyWindow();
}

void CSettingManager::Record(const char* operation, long long id) {
  if (m_requests.size() >= kMaxRequests) m_requests.erase(m_requests.begin());
  m_requests.push_back(std::string(operation) + " " + std::to_string(id));
}

void CSettingManager::ShowSetPersonalInfoDlg() { Record("ShowSetPersonalInfoDlg"); }
void CSettingManager::ShowSetSysInfoDlg() { Record("ShowSetSysInfoDlg"); }
void CSettingManager::ShowSetPerFace() { Record("ShowSetPerFace"); }
void CSettingManager::ShowFriendInfoDlg(int64_t userId) { Record("ShowFriendInfoDlg", userId); }
void CSettingManager::ShowGrounpInfoDlg(int32_t groupId) { Record("ShowGrounpInfoDlg", groupId); }
void CSettingManager::ShowRequestMemberDlg(int32_t groupId) { Record("ShowRequestMemberDlg", groupId); }
void CSettingManager::ShowCommunityCard(int32_t groupId) { Record("ShowCommunityCard", groupId); }
void CSettingManager::ShowMemberManager(int32_t groupId) { Record("ShowMemberManager", groupId); }
void CSettingManager::ShowUserInfoDlg(int64_t userId, const _STRU_FIND_USER_INFO&) {
  Record("ShowUserInfoDlg", userId);
}
void CSettingManager::ShowFindCommunityInfo(_STRU_FIND_COMMUNITY_INFO info) {
  Record("ShowFindCommunityInfo", info.nCommunityId);
}
void CSettingManager::ShowVideoSettingDlg() { Record("ShowVideoSettingDlg"); }
void CSettingManager::ShowAudioSettingDlg() { Record("ShowAudioSettingDlg"); }
void CSettingManager::UpdatePerInfoFace() { Record("UpdatePerInfoFace"); }
void CSettingManager::UpdateFriendInfo(int64_t userId) { Record("UpdateFriendInfo", userId); }
void CSettingManager::UpdaeFreLocalName(int64_t userId) { Record("UpdaeFreLocalName", userId); }
void CSettingManager::UpdateShow(int64_t userId) { Record("UpdateShow", userId); }
void CSettingManager::UpdateFace(int64_t userId) { Record("UpdateFace", userId); }
