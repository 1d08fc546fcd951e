// The main panel's contact list feeding: the controller's reactions fill the
// friend list page's trees and the local cache through these operations,
// make items flash and queue notices; opened notices come back here.
#include <cstdio>
#include <cstring>

#include "CCurrentUser.h"
#include "CLocalData.h"
#include "CMainPanelDlg.h"
#include "CTrayNotifier.h"
#include "CUserListDlg.h"
#include "CoreGlobals.h"
#include "GbkText.h"
#include "IMainPanelHost.h"
#include "ImCommunityRecords.h"
#include "ImFindRecords.h"
#include "PanelRules.h"
#include "ProgramFolder.h"

namespace {

bool HaveOwnInfo() {
  CCurrentUser* user = GetCurrentUser();
  return user && user->GetUserInfo() && user->GetUserInfo()->GetUserPrimaryInfo();
}

std::string ProgramFile(const char* relative) { return panel::ProgramFolder() + relative; }

// The user a friend-request notice is about.
_STRU_FIND_USER_INFO RequestUser(const NoticeInfo& n) {
  _STRU_FIND_USER_INFO user;
  user.i64UserId = n.UserId;
  user.strNickName = static_cast<const char*>(n.Name);
  user.wFace = static_cast<uint16_t>(n.Extra);
  return user;
}

CMainPanelDlg::NoticeHook& NoticeHookSlot() {
  static CMainPanelDlg::NoticeHook hook;
  return hook;
}

void TellNoticeHook(const std::string& line) {
  if (NoticeHookSlot()) NoticeHookSlot()(line);
}

void Tip(IMainPanelHost* host, int64_t key, const char* text, int kind) {
  if (host) host->ShowFindMsgTipDlg(key, text, kind);
}

}  // namespace

void CMainPanelDlg::SetNoticeHook(NoticeHook hook) { NoticeHookSlot() = std::move(hook); }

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
  tree->SetStatus(userId, status);
  tree->SortByStatus();
}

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

bool CMainPanelDlg::AddCommunityItem(int64_t groupId, const char* name, bool flag) {
  if (!HaveOwnInfo() || !m_pUserList) return false;
  _tagLocalCommData record;
  memset(&record, 0, sizeof record);
  record.i64CommId = groupId;
  gbk::CopyBounded(record.szName, sizeof record.szName, name);
  CLocalData cache(ProgramFile(""));
  cache.WriteLocalCommData(m_i64OwnId, record, false);
  CCurrentUser* user = GetCurrentUser();
  if (!user->GetCommunityByID(static_cast<int32_t>(groupId))) return false;
  m_pUserList->GetGroupTree()->InsertItem("default", groupId, false, 0, "", name, "", "", 2, false, flag, true, false,
                                          0);
  return true;
}

bool CMainPanelDlg::DeleteCommunityItem(int64_t groupId) {
  ClearGroupNotice(groupId);
  return m_pUserList && m_pUserList->GetGroupTree()->DeleteItem(groupId);
}

void CMainPanelDlg::NotifyChatMessage(int64_t userId, const char* text, uint8_t, const char* picturePath) {
  TellNoticeHook("chat " + std::to_string(static_cast<long long>(userId)) + " " + (text ? text : ""));
  if (m_pUserList) m_pUserList->GetFriendTree()->SetFlash(userId, true);
  NoticeInfo notice;
  notice.UserId = userId;
  notice.Name = text ? text : "";
  notice.GroupId = 0;
  if (m_pTray) m_pTray->AddNotice(1310, notice, picturePath);
}

bool CMainPanelDlg::ClearChatNotice(int64_t userId) {
  if (m_pUserList) m_pUserList->GetFriendTree()->SetFlash(userId, false);
  if (m_pTray) m_pTray->RemoveNotice(1310, userId);
  return true;
}

bool CMainPanelDlg::NotifyGroupMessage(int64_t groupId) {
  if (m_pUserList) m_pUserList->GetGroupTree()->SetFlash(groupId, true);
  NoticeInfo notice;
  notice.UserId = 0;
  notice.GroupId = static_cast<int32_t>(groupId);
  if (m_pTray) m_pTray->AddNotice(1262, notice, ProgramFile("\\Images\\UserFace\\0.bmp").c_str());
  return true;
}

bool CMainPanelDlg::ClearGroupNotice(int64_t groupId) {
  if (m_pUserList) m_pUserList->GetGroupTree()->SetFlash(groupId, false);
  if (m_pTray) m_pTray->RemoveNotice(1262, groupId);
  return true;
}

bool CMainPanelDlg::RemoveNotice(int type, int64_t key) {
  if (m_pTray) m_pTray->RemoveNotice(static_cast<uint16_t>(type), key);
  return true;
}

bool CMainPanelDlg::AddSystemNotice(uint16_t type, NoticeInfo* notice) {
  if (m_pTray && notice) m_pTray->AddNotice(type, *notice, ProgramFile("\\Images\\Status\\message.bmp").c_str());
  return true;
}

void CMainPanelDlg::OnTrayNoticeOpen(uint16_t type, NoticeInfo n) {
  IMainPanelHost* host = m_pHost;
  int64_t groupId = static_cast<int64_t>(n.GroupId);
  char text[512];
  switch (type) {
    case 505:
      Tip(host, groupId, n.Text, 0);
      RemoveNotice(type, groupId);
      break;
    case 506: {
      _STRU_COMMUNITY_JOIN_ASK_RQ request;
      request.nCommunityId = n.GroupId;
      request.nNumber = n.Param1;
      request.i64UserId = n.UserId;
      request.strNickName = static_cast<const char*>(n.Name);
      request.wFace = static_cast<uint16_t>(n.Extra);
      request.i64AdminId = (static_cast<int64_t>(n.Param3) << 32) | static_cast<uint32_t>(n.Param2);
      request.strCommunityName = static_cast<const char*>(n.Name2);
      request.strRequest = static_cast<const char*>(n.Text);
      if (host) host->ShowAddBevyRSDlg(&request);
      RemoveNotice(type, groupId);
      break;
    }
    case 508: {
      _STRU_COMMUNITY_ANSWER_RQ invitation;
      invitation.i64UserId = n.UserId;
      invitation.nNumber = n.Param2;
      invitation.i64Value = n.Param3;
      invitation.nCommunityId = n.GroupId;
      invitation.strCommunityName = static_cast<const char*>(n.Name2);
      invitation.strText = static_cast<const char*>(n.Text);
      invitation.strNickName = static_cast<const char*>(n.Name);
      invitation.wValue = static_cast<uint16_t>(n.Extra);
      if (host) host->ShowFrdInviteDlg(&invitation);
      RemoveNotice(type, groupId);
      break;
    }
    case 507:
      if (!n.Name.IsEmpty())  // "%s, 拒绝理由：%s"
        snprintf(text, sizeof text, "%s, \xBE\xDC\xBE\xF8\xC0\xED\xD3\xC9\xA3\xBA%s", static_cast<const char*>(n.Text),
                 static_cast<const char*>(n.Name));
      else
        snprintf(text, sizeof text, "%s", static_cast<const char*>(n.Text));
      Tip(host, groupId, text, 0);
      RemoveNotice(type, groupId);
      break;
    case 509:
      Tip(host, groupId, n.Text, 0);
      RemoveNotice(type, n.UserId);
      break;
    case 510:
      break;  // stays queued
    case 511:  // "你已经被管理员踢出(%d)群"
      snprintf(text, sizeof text, "\xC4\xE3\xD2\xD1\xBE\xAD\xB1\xBB\xB9\xDC\xC0\xED\xD4\xB1\xCC\xDF\xB3\xF6(%d)\xC8\xBA",
               static_cast<int>(n.GroupId));
      Tip(host, groupId, text, 0);
      RemoveNotice(type, n.UserId);
      break;
    case 521:
      Tip(host, groupId, n.Text, 1);
      RemoveNotice(type, groupId);
      break;
    case 1211: {
      _STRU_FIND_USER_INFO user = RequestUser(n);
      if (host) host->ShowRequestAddFrdDlg(&user, n.Text);
      RemoveNotice(type, n.UserId);
      break;
    }
    case 1212:
      if (strcmp(n.Text, "1") != 0) {
        _STRU_FIND_USER_INFO user = RequestUser(n);
        if (host) host->ShowGroupFriendDlg(&user, strcmp(n.Text, "0") == 0 ? 1 : 0);
      } else {
        char refused[160];  // "(%I64d)拒绝了你的添加好友请求"
        snprintf(refused, sizeof refused,
                 "(%lld)\xBE\xDC\xBE\xF8\xC1\xCB\xC4\xE3\xB5\xC4\xCC\xED\xBC\xD3\xBA\xC3\xD3\xD1\xC7\xEB\xC7\xF3",
                 static_cast<long long>(n.UserId));
        if (!n.Name2.IsEmpty())
          snprintf(text, sizeof text, "%s, \xBE\xDC\xBE\xF8\xC0\xED\xD3\xC9\xA3\xBA%s", refused,
                   static_cast<const char*>(n.Name2));
        else
          snprintf(text, sizeof text, "%s", refused);
        Tip(host, n.UserId, text, 0);
      }
      RemoveNotice(type, n.UserId);
      break;
    case 1213:  // "%s(%I64d)已经加您为好友"
      snprintf(text, sizeof text, "%s(%lld)\xD2\xD1\xBE\xAD\xBC\xD3\xC4\xFA\xCE\xAA\xBA\xC3\xD3\xD1",
               static_cast<const char*>(n.Name), static_cast<long long>(n.UserId));
      Tip(host, n.UserId, text, 2);
      RemoveNotice(type, n.UserId);
      break;
    case 1262:
      if (host) host->OpenCommunityChat(groupId);
      ClearGroupNotice(groupId);
      break;
    case 1310:
      if (host) host->OpenChatWithUser(n.UserId);
      ClearChatNotice(n.UserId);
      break;
    default:
      break;
  }
}

// ---- what the controller calls through IMainPanel ----

void CMainPanelDlg::AddFriendItem(const char* groupName, const tagFriendItem& item) {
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

std::string CMainPanelDlg::PendingGroupName() const {
  return m_pUserList ? m_pUserList->GetLastGroupName() : std::string();
}

std::string CMainPanelDlg::PendingGroupOldName() const {
  return m_pUserList ? m_pUserList->GetLastOldName() : std::string();
}

void CMainPanelDlg::ClearFriendTree() {
  if (m_pUserList) m_pUserList->ClearTrees();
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
  if (!m_pUserList || !name) return;
  if (visible) m_pUserList->GetFriendTree()->ShowGroupItem(name);
  else m_pUserList->GetFriendTree()->HideGroupItem(name);
}

bool CMainPanelDlg::SetGroupItemText(int64_t groupId, const char* text) {
  return m_pUserList && m_pUserList->GetGroupTree()->UpdataItem(groupId, text);
}

void CMainPanelDlg::AddSystemNotice(uint16_t type, int64_t userId, const char* text) {
  TellNoticeHook("notice " + std::to_string(type) + " " + std::to_string(static_cast<long long>(userId)) + " " +
                 (text ? text : ""));
  NoticeInfo notice;
  notice.UserId = userId;
  notice.Text = text ? text : "";
  AddSystemNotice(type, &notice);
}

void CMainPanelDlg::AddSystemNotice(uint16_t type, const tagSystemNotice& in) {
  TellNoticeHook("notice " + std::to_string(type) + " " + std::to_string(static_cast<long long>(in.userId)) + " " +
                 in.text);
  NoticeInfo notice;
  notice.UserId = in.userId;
  notice.Extra = in.extra;
  notice.Name = in.name.c_str();
  notice.GroupId = in.groupId;
  notice.Param1 = in.param1;
  notice.Param2 = in.param2;
  notice.Param3 = in.param3;
  notice.Name2 = in.name2.c_str();
  notice.Text = in.text.c_str();
  AddSystemNotice(type, &notice);
}

void CMainPanelDlg::PlayNoticeSound(int sound) {
  TellNoticeHook("sound " + std::to_string(sound));
  if (m_pTray) m_pTray->PlaySoundIfOn(static_cast<unsigned char>(sound));
}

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
