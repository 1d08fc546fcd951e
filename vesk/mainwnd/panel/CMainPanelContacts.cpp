// The main panel's contact list feeding: the controller's reactions fill the
// friend list page's trees and the local cache through these operations
// (notices are CPanelNotices').
#include <cstring>

#include "CCurrentUser.h"
#include "CLocalData.h"
#include "CMainPanelDlg.h"
#include "CUserListDlg.h"
#include "CoreGlobals.h"
#include "GbkText.h"
#include "PanelRules.h"
#include "ProgramFolder.h"

namespace {

// True only when the current user, its info and its primary info all exist; the cache writes below
// need that own record.
bool HaveOwnInfo() {
  CCurrentUser* user = GetCurrentUser();
  return user && user->GetUserInfo() && user->GetUserInfo()->GetUserPrimaryInfo();
}

// Builds paths under the program folder. With "" it gives the folder itself, which the local cache
// is opened on.
std::string ProgramFile(const char* relative) { return panel::ProgramFolder() + relative; }

}  // namespace

// The own id is stored even without a user list, because every cache write in this file keys its
// records by m_i64OwnId.
void CMainPanelDlg::LoadLocalContacts(int64_t ownId) {
  m_i64OwnId = ownId;
  if (!m_pUserList) return;
  m_pUserList->SetOwnId(ownId);
  m_pUserList->LoadLocalFriends();
  m_pUserList->LoadLocalGroups();
  m_pUserList->LoadRecentContacts();
}

bool CMainPanelDlg::InsertGroup(const char* name) { return m_pUserList && m_pUserList->InsertGroup(name); }

void CMainPanelDlg::SetFriendStatus(int64_t userId, uint8_t status) {
  if (!m_pUserList) return;
  CUserTreeCtrl* tree = m_pUserList->GetFriendTree();
  // Sorting after each change moves the friend to its place for the new status.
  tree->SetStatus(userId, status);
  tree->SortByStatus();
  // The recent contacts show the friend as the friend tree does.
  m_pUserList->GetRecentTree()->SetStatus(userId, status);
}

// Writes the friend to the local cache, then inserts it into the tree. The record is zeroed first,
// so unset fields and the ends of the bounded strings are zero. The last parameter is unused.
bool CMainPanelDlg::AddFriendItem(const char* group, int64_t userId, bool customFace, int face, const char* customFile,
                                  const char* nick, const char* remark, const char* signature, uint8_t status,
                                  bool flagA, bool flagB, int32_t) {
  if (!HaveOwnInfo() || !m_pUserList) return false;
  _tagLocalUserData record;
  memset(&record, 0, sizeof record);
  gbk::CopyBounded(record.szGroupName, sizeof record.szGroupName, group);
  record.i64UserId = userId;
  gbk::CopyBounded(record.szNickName, sizeof record.szNickName, nick);
  gbk::CopyBounded(record.szRemarkName, sizeof record.szRemarkName, remark);
  gbk::CopyBounded(record.szCustomFace, sizeof record.szCustomFace, customFile);
  record.nFace = face;
  CLocalData cache(ProgramFile(""));
  cache.WriteLocalUserData(m_i64OwnId, record, false);
  m_pUserList->GetFriendTree()->InsertItem(group, userId, customFace, face, customFile, nick, remark, signature, status,
                                           flagA, flagB, false, false, 0);
  return true;
}

bool CMainPanelDlg::UpdateFriendItem(int64_t userId) {
  CCurrentUser* user = GetCurrentUser();
  if (!user || !m_pUserList) return false;
  CUser* u = user->GetUser(userId);
  CFriendUser* f = u ? u->GetFriendUser() : nullptr;
  CUserPrimaryInfo* p = f ? f->GetUserPrimaryInfo() : nullptr;
  if (!p) return false;
  m_pUserList->GetFriendTree()->UpdateItem(userId, p->GetCustomFace() != 0, p->GetFace(), p->GetCustomFaceFile().c_str(),
                                           p->GetNickName().c_str(), p->GetLocalName().c_str(), p->GetEmotion().c_str(),
                                           p->GetStatus(), f->GetCamera() != 0, p->GetExtraText().empty(), false,
                                           false, 0);
  return true;
}

bool CMainPanelDlg::UpdataItemEmotion(int64_t userId, const char* emotion) {
  return m_pUserList && m_pUserList->GetFriendTree()->UpdataItemEmotion(userId, emotion);
}

bool CMainPanelDlg::UpdataItemFace(int64_t userId, const char* customFaceFile) {
  return m_pUserList && m_pUserList->GetFriendTree()->UpdataItemFace(userId, customFaceFile);
}

// The group is written to the cache before the data model is checked. A group the model does not
// know stays cached, but it is not shown, and the call returns false.
bool CMainPanelDlg::AddCommunityItem(int64_t groupId, const char* name, bool flag) {
  if (!HaveOwnInfo() || !m_pUserList) return false;
  _tagLocalCommData record;
  memset(&record, 0, sizeof record);
  record.i64CommId = groupId;
  gbk::CopyBounded(record.szName, sizeof record.szName, name);
  CLocalData cache(ProgramFile(""));
  cache.WriteLocalCommData(m_i64OwnId, record, false);
  CCurrentUser* user = GetCurrentUser();
  // The id is cut to 32 bits for the model lookup.
  if (!user->GetCommunityByID(static_cast<int32_t>(groupId))) return false;
  // Every group goes under the "default" node.
  m_pUserList->GetGroupTree()->InsertItem("default", groupId, false, 0, "", name, "", "", 2, false, flag, true, false,
                                          0);
  return true;
}

bool CMainPanelDlg::DeleteCommunityItem(int64_t groupId) {
  // The group's notice is cleared first, even when there is no user list or the tree holds no such
  // group.
  ClearGroupNotice(groupId);
  return m_pUserList && m_pUserList->GetGroupTree()->DeleteItem(groupId);
}

// ---- what the controller calls through IMainPanel ----

void CMainPanelDlg::AddFriendItem(const char* groupName, const tagFriendItem& item) {
  // Adapts the item to the long form; the second flag is always false here.
  AddFriendItem(groupName, item.userId, item.customFace != 0, item.face, item.customFaceName.c_str(),
                item.nickName.c_str(), item.remark.c_str(), item.signature.c_str(), item.status, item.camera != 0,
                false, 0);
}

void CMainPanelDlg::UpdateFriendItem(const tagFriendItem& item) {
  if (!m_pUserList) return;
  m_pUserList->GetFriendTree()->UpdateItem(item.userId, item.customFace != 0, item.face, item.customFaceName.c_str(),
                                           item.nickName.c_str(), item.remark.c_str(), item.signature.c_str(),
                                           item.status, item.camera != 0, false, false, false, 0);
  // The cached record names the friend as the tree now does: a friend just
  // added is cached before his data arrive, and the message manager and the
  // next login's cached list read the cache.
  if (!HaveOwnInfo()) return;
  CLocalData cache(ProgramFile(""));
  _tagLocalUserData record;
  // Walks the cached records until the friend's is found and rewrites only that one. A friend
  // missing from the cache stays uncached.
  while (cache.EnumLocalUserData(m_i64OwnId, record)) {
    if (record.i64UserId != item.userId) continue;
    gbk::CopyBounded(record.szNickName, sizeof record.szNickName, item.nickName.c_str());
    gbk::CopyBounded(record.szRemarkName, sizeof record.szRemarkName, item.remark.c_str());
    gbk::CopyBounded(record.szCustomFace, sizeof record.szCustomFace, item.customFaceName.c_str());
    record.nFace = item.face;
    cache.WriteLocalUserData(m_i64OwnId, record, false);
    return;
  }
}

void CMainPanelDlg::DeleteFriendItem(int64_t userId) {
  if (m_pUserList) m_pUserList->GetFriendTree()->DeleteItem(userId);
}

void CMainPanelDlg::SetFriendItemText(int64_t userId, const char* text) {
  if (m_pUserList) m_pUserList->GetFriendTree()->UpdataItem(userId, text);
}

void CMainPanelDlg::DeleteFriendGroup(const char* name) {
  if (m_pUserList) m_pUserList->GetFriendTree()->DeleteGroup(name);
}

void CMainPanelDlg::RenameFriendGroup(const char* oldName, const char* newName) {
  if (m_pUserList) m_pUserList->GetFriendTree()->UpdataGroupName(oldName, newName);
}

// Both pending-name getters return an empty string without a user list, so callers cannot tell
// that case from no pending name.
std::string CMainPanelDlg::PendingGroupName() const {
  return m_pUserList ? m_pUserList->GetLastGroupName() : std::string();
}

std::string CMainPanelDlg::PendingGroupOldName() const {
  return m_pUserList ? m_pUserList->GetLastOldName() : std::string();
}

void CMainPanelDlg::ShowOnlineFriendsOnly(bool onlineOnly) {
  if (!m_pUserList) return;
  if (onlineOnly) m_pUserList->GetFriendTree()->ShowOnline();
  else m_pUserList->GetFriendTree()->ShowAll();
}

void CMainPanelDlg::SetFriendIconType(int type) {
  if (m_pUserList) m_pUserList->GetFriendTree()->SetIconType(type);
}

void CMainPanelDlg::SetFriendGroupVisible(const char* name, bool visible) {
  // A null name is ignored.
  if (!m_pUserList || !name) return;
  if (visible) m_pUserList->GetFriendTree()->ShowGroupItem(name);
  else m_pUserList->GetFriendTree()->HideGroupItem(name);
}

bool CMainPanelDlg::SetGroupItemText(int64_t groupId, const char* text) {
  return m_pUserList && m_pUserList->GetGroupTree()->UpdataItem(groupId, text);
}

// Builds a text copy of the friend tree in row order. A row with a negative item index is a group
// header, printed by its name. Every other row is a friend: two spaces, the display name, then the
// presence name in brackets.
std::vector<std::string> CMainPanelDlg::GetTreeLines() const {
  std::vector<std::string> lines;
  if (!m_pUserList) return lines;
  const CUserTreeModel& model = m_pUserList->GetFriendTree()->Model();
  for (const tagUserTreeRow& row : model.BuildRows()) {
    if (row.item < 0) {
      lines.push_back(model.Groups()[row.group].name);
    } else {
      const tagUserTreeItem& it = model.Items()[row.item];
      lines.push_back("  " + model.DisplayName(it) + "(" + panel::PresenceName(it.status) + ")");
    }
  }
  return lines;
}
