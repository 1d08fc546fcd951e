/*
 * Creates and routes the settings dialogs. Each dialog is made lazily on its first request through
 * Made, reused afterwards, and deleted with the manager. Show requests and server notifications
 * append an "operation id" entry to a bounded request log. Profiles of friends, groups and found
 * users are built as CRLF-separated "label: value" rows and shown in the single read-only profile
 * dialog. A friend's profile also asks the server for the friend's groups and appends them when
 * UpdateFriendCommunity arrives. Group success notifications reach the group settings dialog only
 * while it holds that group.
 */
#include "CSettingManager.h"

#include <cstdio>

#include "CCurrentUser.h"
#include "CGroupSettingDlg.h"
#include "CInviteMembersDlg.h"
#include "CSettingInit.h"
#include "ISystemFacade.h"
#include "ImFindRecords.h"
#include "ProtocolRecords.h"
#include "SettingDialogs.h"

namespace {
// Keeps the record list bounded however long the program runs.
const size_t kMaxRequests = 1000;

// Non-zero is 男, as the chat window and the find wizard read the byte.
const char* SexName(uint8_t sex) { return sex ? "\xC4\xD0" : "\xC5\xAE"; }  // 男, 女

// Maps a status byte to a label by index. Any value of 5 or more falls back to the first label, so
// 7 shows the same as 0.
const char* PresenceText(uint8_t status) {
  static const char* names[] = {"\xC0\xEB\xCF\xDF", "\xD2\xFE\xC9\xED", "\xD4\xDA\xCF\xDF", "\xC0\xEB\xBF\xAA",
                                "\xC3\xA6\xC2\xB5"};  // 离线 隐身 在线 离开 忙碌
  return status < 5 ? names[status] : names[0];
}

// Creates the dialog, bound to this manager, only when the slot is null, so repeated show requests
// reuse one object. The slot owns it until Delete.
template <class T>
T* Made(T*& dialog, CSettingManager* manager) {
  if (!dialog) dialog = new T(manager);
  return dialog;
}

// Nulls the slot after deleting it. A later Made then builds a fresh dialog, and a second Delete
// deletes null, which does nothing.
template <class T>
void Delete(T*& dialog) {
  delete dialog;
  dialog = nullptr;
}

// Builds one profile row ending in CRLF; for example Line("A: ", "b") gives "A: b\r\n".
std::string Line(const char* label, const std::string& value) { return std::string(label) + value + "\r\n"; }

const char kGroupsLabel[] = "\xCB\xF9\xD4\xDA\xC8\xBA: ";  // 所在群

// A group's name as a server sent it, kept on one line of the profile.
std::string OneLine(const char* text) {
  // A null name becomes empty, and every byte below 0x20, such as CR, LF or tab, becomes a space
  // so the name stays on one row. The unsigned cast matters: with a signed char, multibyte lead
  // bytes of 0x80 and above would read as negative and be blanked too.
  std::string line(text ? text : "");
  for (char& c : line)
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
  return line;
}

// With no groups, this gives a single label row with a none marker. Otherwise it gives a bare
// label row followed by one indented row per group; a group named A with id 7 adds "    A
// (7)\r\n".
std::string GroupsText(const _STRU_FIND_USER_COMMUNITY_RS& record) {
  if (record.lstCommunities.empty()) return Line(kGroupsLabel, "\xCE\xDE");  // 无
  std::string text = Line(kGroupsLabel, "");
  for (size_t i = 0; i < record.lstCommunities.size(); ++i) {
    const _STRU_FIND_COMMUNITY_INFO* group = record.lstCommunities[i];
    text += "    " + OneLine(group->strName.c_str()) + " (" + std::to_string(group->nCommunityId) + ")\r\n";
  }
  return text;
}

const char kFriendProfile[] = "\xBA\xC3\xD3\xD1\xD7\xCA\xC1\xCF";  // 好友资料

}  // namespace

CSettingManager::CSettingManager() = default;

// Deletes every owned dialog before destroying the manager's own window, if it has one.
CSettingManager::~CSettingManager() {
  Delete(m_pPersonal);
  Delete(m_pFace);
  Delete(m_pSystem);
  Delete(m_pProfile);
  Delete(m_pAV);
  Delete(m_pInvite);
  Delete(m_pGroup);
  if (m_hWnd) DestroyWindow();
}

// Drops the oldest entry before appending once kMaxRequests entries are held, so the 1001st record
// removes the first. Each entry is the operation name, a space and the id in decimal.
void CSettingManager::Record(const char* operation, long long id) {
  if (m_requests.size() >= kMaxRequests) m_requests.erase(m_requests.begin());
  m_requests.push_back(std::string(operation) + " " + std::to_string(id));
}

void CSettingManager::ShowSetPersonalInfoDlg() {
  Record("ShowSetPersonalInfoDlg");
  Made(m_pPersonal, this)->ShowDialog();
}

void CSettingManager::ShowSetSysInfoDlg() {
  Record("ShowSetSysInfoDlg");
  Made(m_pSystem, this)->ShowDialog();
}

void CSettingManager::ShowSetPerFace() {
  Record("ShowSetPerFace");
  Made(m_pFace, this)->ShowDialog();
}

// Clears the tracked friend so that a group or found-user profile shown over a friend's no longer
// takes that friend's refreshes. The first SetContent only stores the text when no window exists
// yet. Calling it again after a successful ShowDialog, which makes the window on first use, pushes
// the text into the window.
void CSettingManager::ShowProfile(const std::string& caption, const std::string& text) {
  m_i64ProfileUser = 0;
  Made(m_pProfile, this)->SetContent(caption, text);
  if (m_pProfile->ShowDialog()) m_pProfile->SetContent(caption, text);
}

// The profile asks the server for the friend's groups; they are added when
// the answer comes (UpdateFriendCommunity).
void CSettingManager::ShowFriendInfoDlg(int64_t userId) {
  Record("ShowFriendInfoDlg", userId);
  // Group rows left from an earlier friend are dropped, so the new profile starts without them
  // until the server answers.
  m_strProfileGroups.clear();
  ShowProfile(kFriendProfile, FriendProfileText(userId));
  // Set only after ShowProfile, which zeroes it. The request goes out after this, so an answer for
  // this user will match.
  m_i64ProfileUser = userId;
  // Without a community interface no request is sent, and the profile keeps no group rows.
  if (ISystemCommunity* community = CSettingInit::GetCommunityPtr()) community->RequestUserCommunities(userId);
}

// A friend's profile that is open shows what the server has just told.
void CSettingManager::RefreshFriendProfile(int64_t userId) {
  // Rebuilds only when the profile dialog exists, tracks this user, has a window and is visible. A
  // hidden profile is not updated here; it is rebuilt on the next ShowFriendInfoDlg. The stored
  // group rows follow the friend rows.
  if (m_pProfile && m_i64ProfileUser == userId && m_pProfile->GetSafeHwnd() && m_pProfile->IsWindowVisible())
    m_pProfile->SetContent(kFriendProfile, FriendProfileText(userId) + m_strProfileGroups);
}

// Always starts with the id row. A user missing from the current user's list, or without a friend
// record, gets a single row instead of the details. The last row appears only when the entry's
// group and its info both exist.
std::string CSettingManager::FriendProfileText(int64_t userId) {
  CCurrentUser* user = CSettingInit::GetCurrentUser();
  CUser* entry = user ? user->GetUser(userId) : nullptr;
  CFriendUser* f = entry ? entry->GetFriendUser() : nullptr;
  char id[32];
  // The cast to long long matches %lld whatever type int64_t is, and 32 bytes hold any 64-bit
  // decimal.
  snprintf(id, sizeof id, "%lld", static_cast<long long>(userId));
  std::string text = Line("\xCE\xAC\xCB\xB9\xBA\xC5: ", id);  // 维斯号
  if (f) {
    CUserPrimaryInfo* p = f->GetUserPrimaryInfo();
    const tagUserDetails& d = f->GetDetails();
    text += Line("\xEA\xC7\xB3\xC6: ", p->GetNickName());                     // 昵称
    text += Line("\xB1\xB8\xD7\xA2: ", p->GetLocalName());                    // 备注
    text += Line("\xD7\xB4\xCC\xAC: ", PresenceText(p->GetStatus()));         // 状态
    text += Line("\xD0\xD4\xB1\xF0: ", SexName(d.bySex));                     // 性别
    text += Line("\xB8\xF6\xD0\xD4\xC7\xA9\xC3\xFB: ", p->GetEmotion());      // 个性签名
    if (entry->GetGroupPtr() && entry->GetGroupPtr()->GetGroupInfo())
      text += Line("\xB7\xD6\xD7\xE9: ", entry->GetGroupPtr()->GetGroupInfo()->get_mstrName());  // 分组
  } else {
    text += "\xB2\xBB\xCA\xC7\xC4\xFA\xB5\xC4\xBA\xC3\xD3\xD1\r\n";  // 不是您的好友
  }
  return text;
}

// A group of the current user opens the editable group settings dialog. When ShowGroupSetting
// returns false (no user, not a member, or the dialog not shown), a read-only profile is built
// instead, with details only when the group is known.
void CSettingManager::ShowGrounpInfoDlg(int32_t groupId) {
  Record("ShowGrounpInfoDlg", groupId);
  if (ShowGroupSetting(groupId)) return;
  CCurrentUser* user = CSettingInit::GetCurrentUser();
  CCommunity* group = user ? user->GetCommunityByID(groupId) : nullptr;
  std::string text = Line("\xC8\xBA\xBA\xC5: ", std::to_string(groupId));  // 群号
  if (group) {
    text += Line("\xC8\xBA\xC3\xFB\xB3\xC6: ", group->GetName());            // 群名称
    text += Line("\xC8\xBA\xD6\xF7: ", group->GetOwnerIdText());              // 群主
    text += Line("\xB3\xC9\xD4\xB1\xCA\xFD: ", std::to_string(group->GetMemberTotal()));  // 成员数
    text += Line("\xC8\xBA\xBC\xF2\xBD\xE9: ", group->GetBriefIntroduction());  // 群简介
    text += Line("\xC8\xBA\xB9\xAB\xB8\xE6: ", group->GetCommunityBulletin());  // 群公告
  } else {
    text += "\xC4\xFA\xB2\xBB\xCA\xC7\xB8\xC3\xC8\xBA\xB5\xC4\xB3\xC9\xD4\xB1\r\n";  // 您不是该群的成员
  }
  ShowProfile("\xC8\xBA\xD7\xCA\xC1\xCF", text);  // 群资料
}

void CSettingManager::ShowRequestMemberDlg(int32_t groupId) {
  Record("ShowRequestMemberDlg", groupId);
  // The group is set before the dialog is shown, so it opens on that group.
  Made(m_pInvite, this)->SetGroup(groupId);
  m_pInvite->ShowDialog();
}
void CSettingManager::ShowCommunityCard(int32_t groupId) {
  // Logged twice: once here and once more as ShowGrounpInfoDlg.
  Record("ShowCommunityCard", groupId);
  ShowGrounpInfoDlg(groupId);
}
void CSettingManager::ShowMemberManager(int32_t groupId) {
  Record("ShowMemberManager", groupId);
  // Opens the settings only for a group of the current user; otherwise nothing is shown and there
  // is no profile fallback.
  ShowGroupSetting(groupId);
}

// Uses only the search result passed in, not the friend list, so it shows just the id and the
// nickname.
void CSettingManager::ShowUserInfoDlg(int64_t userId, const _STRU_FIND_USER_INFO& info) {
  Record("ShowUserInfoDlg", userId);
  char id[32];
  snprintf(id, sizeof id, "%lld", static_cast<long long>(userId));
  std::string text = Line("\xCE\xAC\xCB\xB9\xBA\xC5: ", id) + Line("\xEA\xC7\xB3\xC6: ", info.strNickName.c_str());
  ShowProfile("\xD3\xC3\xBB\xA7\xD7\xCA\xC1\xCF", text);  // 用户资料
}

void CSettingManager::ShowFindCommunityInfo(_STRU_FIND_COMMUNITY_INFO info) {
  Record("ShowFindCommunityInfo", info.nCommunityId);
  std::string text = Line("\xC8\xBA\xBA\xC5: ", std::to_string(info.nCommunityId)) +
                     Line("\xC8\xBA\xC3\xFB\xB3\xC6: ", info.strName.c_str());
  ShowProfile("\xC8\xBA\xD7\xCA\xC1\xCF", text);
}

// Video and audio requests open the same device dialog.
void CSettingManager::ShowVideoSettingDlg() {
  Record("ShowVideoSettingDlg");
  Made(m_pAV, this)->ShowDialog();
}

void CSettingManager::ShowAudioSettingDlg() {
  Record("ShowAudioSettingDlg");
  Made(m_pAV, this)->ShowDialog();
}

void CSettingManager::UpdatePerInfoFace() {
  Record("UpdatePerInfoFace");
  // Each of these refreshes reaches the personal dialog only if it has been made; otherwise only
  // the log entry remains.
  if (m_pPersonal) m_pPersonal->RefreshFace();
}
void CSettingManager::UpdatePerInfoEmotion() {
  Record("UpdatePerInfoEmotion");
  if (m_pPersonal) m_pPersonal->RefreshSignature();
}
void CSettingManager::OnRecvPerFaceChangeSuccess() {
  Record("OnRecvPerFaceChangeSuccess");
  if (m_pPersonal) m_pPersonal->RefreshFace();
}
void CSettingManager::OnRecvPerInfoChangeSuccess() { Record("OnRecvPerInfoChangeSuccess"); }
void CSettingManager::UpdateFriendInfo(int64_t userId) {
  Record("UpdateFriendInfo", userId);
  RefreshFriendProfile(userId);
}
void CSettingManager::UpdaeFreLocalName(int64_t userId) {
  Record("UpdaeFreLocalName", userId);
  RefreshFriendProfile(userId);
}
void CSettingManager::UpdateShow(int64_t userId) { Record("UpdateShow", userId); }
void CSettingManager::UpdateFace(int64_t userId) {
  Record("UpdateFace", userId);
  if (m_pPersonal) m_pPersonal->RefreshFace();
}

// ---- the group settings dialog ----

bool CSettingManager::ShowGroupSetting(int32_t groupId) {
  // Returns false without making the dialog when there is no current user or the group is not one
  // of the user's groups, so ShowGrounpInfoDlg can fall back to a profile. The single dialog is
  // retargeted to the requested group on every call.
  CCurrentUser* user = CSettingInit::GetCurrentUser();
  if (!user || !user->GetCommunityByID(groupId)) return false;
  Made(m_pGroup, this)->SetGroup(groupId);
  return m_pGroup->ShowDialog();
}

CGroupSettingDlg* CSettingManager::GroupSettingOf(int32_t groupId) const {
  // Returns the dialog only when it has a window and currently holds groupId. A success for group
  // 20002 while 20001 is open returns null and is dropped.
  return m_pGroup && m_pGroup->GetSafeHwnd() && m_pGroup->GetGroup() == groupId ? m_pGroup : nullptr;
}

// Every notification is logged, even when no dialog takes it. The change code travels as an int
// and is cast back to the dialog's enum.
void CSettingManager::TellGroupSetting(const char* operation, int32_t groupId, int change) {
  Record(operation, groupId);
  if (CGroupSettingDlg* dlg = GroupSettingOf(groupId)) dlg->Applied(static_cast<CGroupSettingDlg::EChange>(change));
}

void CSettingManager::ChangeCommunityManagerSuccessRS(int32_t groupId) {
  TellGroupSetting("ChangeCommunityManagerSuccessRS", groupId, CGroupSettingDlg::CHANGE_OWNER);
}
void CSettingManager::ChangeCommunityBaseInfoSuccess(int32_t groupId) {
  TellGroupSetting("ChangeCommunityBaseInfoSuccess", groupId, CGroupSettingDlg::CHANGE_INFO);
}
void CSettingManager::ChangeCommunityValidInfoSuccess(int32_t groupId) {
  TellGroupSetting("ChangeCommunityValidInfoSuccess", groupId, CGroupSettingDlg::CHANGE_JOIN);
}
void CSettingManager::ChangeCommunitySubAdminSuccessRS(int32_t groupId) {
  TellGroupSetting("ChangeCommunitySubAdminSuccessRS", groupId, CGroupSettingDlg::CHANGE_MANAGER);
}
void CSettingManager::ChangeCommunityAttentionSuccessRS(int32_t groupId) {
  TellGroupSetting("ChangeCommunityAttentionSuccessRS", groupId, CGroupSettingDlg::CHANGE_MESSAGES);
}
void CSettingManager::ChangeCommunityCardInfoSuccess(int32_t groupId) {
  TellGroupSetting("ChangeCommunityCardInfoSuccess", groupId, CGroupSettingDlg::CHANGE_CARD);
}

void CSettingManager::DelCommunityMemberSuccessRS(_STRU_COMMUNITY_RESULT_RS* record) {
  // A null record is ignored and not even logged.
  if (record) TellGroupSetting("DelCommunityMemberSuccessRS", record->nCommunityId, CGroupSettingDlg::CHANGE_MEMBERS);
}

// The groups a user belongs to, shown in his open profile: name and number
// of each group ("无" for none); an answer about an unknown user adds nothing.
void CSettingManager::UpdateFriendCommunity(_STRU_FIND_USER_COMMUNITY_RS* record) {
  if (!record) return;
  Record("UpdateFriendCommunity", record->i64UserId);
  // Answers for any user other than the tracked friend, or when no friend is tracked (0), are only
  // logged.
  if (!m_i64ProfileUser || record->i64UserId != m_i64ProfileUser) return;
  // Only a byResult of 1 yields group rows. Any other result clears them, so the profile shows no
  // groups row at all.
  m_strProfileGroups = record->byResult == 1 ? GroupsText(*record) : std::string();
  RefreshFriendProfile(m_i64ProfileUser);
}

void CSettingManager::UpdateCommunityInfo(int32_t groupId) {
  Record("UpdateCommunityInfo", groupId);
  // A group info update reloads the settings dialog only while it shows that group.
  if (CGroupSettingDlg* dlg = GroupSettingOf(groupId)) dlg->Reload();
}

void CSettingManager::CloseCommunitySetting(int32_t groupId) {
  Record("CloseCommunitySetting", groupId);
  if (CGroupSettingDlg* dlg = GroupSettingOf(groupId)) dlg->ShowWindow(SW_HIDE);
}
