// The chat manager's group windows: opening a group's window with the
// messages that waited for it, routing an incoming group message by the
// group's message setting, receive mode and window, and the member and data
// changes the controller reports to an open window.
#include "CIMChatManager.h"

#include "CHistoryMsger.h"
#include "CIMCommentDlg.h"
#include "ChatMessages.h"
#include "Dunmark.h"
#include "GroupRules.h"
#include "IShowOtherDlg.h"
#include "ISystemFacade.h"
#include "ProtocolRecords.h"
#include "Scrivel.h"
#include "TolvanGlobals.h"

namespace {

const uint16_t kFirstCategory = 11000;

CCommunity* Group(int64_t id) {
  CCurrentUser* user = TolvanCurrentUser();
  return user ? user->GetCommunityByID(static_cast<int32_t>(id)) : nullptr;
}

}  // namespace

CIMCommentDlg* CIMChatManager::FindIMCommentDlg(int64_t groupId) const {
  for (CIMCommentDlg* dlg : m_commentDlgs)
    if (dlg->GetGroupId() == groupId) return dlg;
  return nullptr;
}

void CIMChatManager::ClearGroupUnread(CCommunity* group) {
  if (group->GetUnreadCount() != 0 && m_pShowOther)
    m_pShowOther->SetGroupItemText(group->GetCommunityId(), group->GetName().c_str());
  group->SetUnreadCount(0);
}

CIMCommentDlg* CIMChatManager::OnShowCommentDlg(int64_t groupId) {
  // Every group id is widened from 32 bits with its sign.
  groupId = static_cast<int32_t>(groupId);
  CCommunity* group = Group(groupId);
  if (!group) return nullptr;
  if (group->GetClass() < kFirstCategory || group->GetOwnerIdText().empty()) {
    if (m_pSystemCommunity) m_pSystemCommunity->RequestCommunityData(static_cast<int32_t>(groupId));
    return nullptr;
  }
  CIMCommentDlg* dlg = FindIMCommentDlg(groupId);
  if (dlg) {
    dlg->ShowWindow(SW_RESTORE);
    dlg->SetForegroundWindow();
  } else {
    dlg = new CIMCommentDlg(groupId, nullptr);
    dlg->Create(CIMCommentDlg::IDD, CWnd::GetDesktopWindow());
    m_commentDlgs.push_back(dlg);
    dlg->SetParentWnd(this);
    dlg->SetSystemCmm(m_pSystemCommunity);
    dlg->SetShowOtherDlg(m_pShowOther);
    dlg->SetCustomFile(m_pCustomFile);
    dlg->SetFilterText(m_pFilter);
    CUserPrimaryInfo* own = TolvanOwnInfo();
    if (!own) return nullptr;
    // The messages that waited for this window, oldest first.
    for (;;) {
      _STRU_CMM_CHAT_CM record;
      if (!CHistoryMsger::PopCommTempMsg(own->GetUserId(), groupId, &record)) break;
      dlg->ResolveTextInfo(&record, false);
    }
  }
  ClearGroupUnread(group);
  return dlg;
}

// Keeps a message until the group's window opens; false when it could not
// be kept (the window then opens with it when it can, rather than lose it).
bool CIMChatManager::StoreGroupMessage(CCommunity* group, _STRU_CMM_CHAT_CM* record) {
  CUserPrimaryInfo* own = TolvanOwnInfo();
  if (!own) return false;
  if (!CHistoryMsger::WriteCommTempMsg(own->GetUserId(), record)) {
    WriteLog(LOG_ERROR, "system", "group chat: a message of group %d could not be kept until its window opens: %s",
             group->GetCommunityId(), CHistoryMsger::GetLastWriteError(own->GetUserId()).c_str());
    if (CIMCommentDlg* dlg = OnShowCommentDlg(group->GetCommunityId())) dlg->ResolveTextInfo(record, false);
    return false;
  }
  group->SetUnreadCount(group->GetUnreadCount() + 1);
  return true;
}

bool CIMChatManager::OnResvCmmMsg(_STRU_CMM_CHAT_CM* record) {
  if (!record) return true;
  CCommunity* group = Group(record->nCommunityId);
  chat::tagGroupRouteFacts facts;
  facts.groupKnown = group != nullptr;
  if (!group) return StoreUnlistedGroupMessage(record);
  const int64_t sender = record->oChat.i64UserId;
  facts.setting = group->GetMessageSetting();
  facts.recvMode = group->GetRecvMode();
  facts.windowOpen = FindIMCommentDlg(record->nCommunityId) != nullptr;
  facts.haveOwnData = TolvanOwnInfo() != nullptr;
  facts.filterFlags = group->GetMessageFilter();
  facts.senderFollowed = group->IsAttentionFrd(sender);
  facts.senderManager = group->IsManager(sender);
  chat::EGroupRoute route = chat::RouteGroupMessage(facts);
  if (route == chat::GROUP_SHOW) {
    ClearGroupUnread(group);
    FindIMCommentDlg(record->nCommunityId)->ResolveTextInfo(record, false);
    return true;
  }
  if (route == chat::GROUP_DROP) return true;
  return CommunityRecvType(group, record);
}

// A message of a group that is not in the user's list yet: one the service
// kept while he was away comes with his login, before the list. It waits in
// the store, and the group's data announce it when they come.
bool CIMChatManager::StoreUnlistedGroupMessage(_STRU_CMM_CHAT_CM* record) {
  CUserPrimaryInfo* own = TolvanOwnInfo();
  if (own && !CHistoryMsger::WriteCommTempMsg(own->GetUserId(), record))
    WriteLog(LOG_ERROR, "system", "group chat: a message of group %d, not listed yet, could not be kept: %s",
             record->nCommunityId, CHistoryMsger::GetLastWriteError(own->GetUserId()).c_str());
  return true;
}

bool CIMChatManager::CommunityRecvType(CCommunity* group, _STRU_CMM_CHAT_CM* record) {
  if (!group || !record) return true;
  if (!TolvanOwnInfo()) return false;
  switch (group->GetRecvMode()) {
    case 0:
      if (CIMCommentDlg* dlg = OnShowCommentDlg(group->GetCommunityId())) {
        dlg->ResolveTextInfo(record, false);
        group->SetUnreadCount(0);
        return true;
      }
      // No window (the group's data are still coming): the message waits
      // in the store and is announced rather than lost.
      StoreGroupMessage(group, record);
      return false;
    case 1: StoreGroupMessage(group, record); return false;
    case 2:
      StoreGroupMessage(group, record);
      if (group->GetUnreadCount() != 0 && m_pShowOther)
        m_pShowOther->SetGroupItemText(group->GetCommunityId(),
                                       chat::GroupItemText(group->GetName(), group->GetUnreadCount()).c_str());
      return true;
    case 3: StoreGroupMessage(group, record); return true;
    default: return true;
  }
}

void CIMChatManager::ExitCommentDlg(int32_t groupId) {
  if (CIMCommentDlg* dlg = FindIMCommentDlg(groupId)) dlg->OnCancel();
}

void CIMChatManager::InsertCommentMemberNotify(int32_t groupId, int64_t memberId) {
  if (CIMCommentDlg* dlg = FindIMCommentDlg(groupId)) dlg->InsertUser(memberId);
}

void CIMChatManager::DelCommentMemberNotify(int32_t groupId, int64_t memberId) {
  if (CIMCommentDlg* dlg = FindIMCommentDlg(groupId)) dlg->DelMember(memberId);
}

void CIMChatManager::UpdateCommentMemberNotity(int32_t groupId, int64_t memberId) {
  if (CIMCommentDlg* dlg = FindIMCommentDlg(groupId)) dlg->UpdateUser(memberId);
}

void CIMChatManager::UpdateCommentMemberNotity(int64_t memberId) {
  for (CIMCommentDlg* dlg : m_commentDlgs) dlg->UpdateUser(memberId);
}

void CIMChatManager::UpdateCommentInfo(int32_t groupId) {
  if (CIMCommentDlg* dlg = FindIMCommentDlg(groupId)) dlg->UpdateCommentInfo();
}

LRESULT CIMChatManager::OnRemoveCommentDlg(WPARAM wParam, LPARAM) {
  CIMCommentDlg* closed = reinterpret_cast<CIMCommentDlg*>(wParam);
  for (size_t i = 0; i < m_commentDlgs.size(); ++i) {
    if (m_commentDlgs[i] != closed) continue;
    m_commentDlgs.erase(m_commentDlgs.begin() + static_cast<long>(i));
    delete closed;
    break;
  }
  return 0;
}

void CIMChatManager::DeleteCommentDlgs() {
  std::vector<CIMCommentDlg*> groups;
  groups.swap(m_commentDlgs);
  for (CIMCommentDlg* dlg : groups) delete dlg;
}
