/*
 * Filters chat notices from the protocol core by the sender's standing with the current user, and
 * passes the ones that survive to the chat manager, with flashing notices on the main panel as the
 * fallback. Each handler first needs the current user's primary info. A missing record or user
 * gives false, while a notice dropped by a filter still gives true. Only OnTextChat adds unknown
 * senders to the data model as strangers. The per-user services for chats, calls and transfers
 * refuse black-listed ids before asking the chat manager.
 */
#include "CChatReactions.h"

#include "CoreGlobals.h"
#include "Dunmark.h"
#include "FaceFile.h"
#include "IChatManager.h"
#include "IMainPanel.h"
#include "ImIdText.h"

namespace {

CUserPrimaryInfo* OwnPrimary() {
  CCurrentUser* user = GetCurrentUser();
  return user ? user->GetUserInfo()->GetUserPrimaryInfo() : nullptr;
}

// How the sender of a notice relates to the user. Every id text of the data
// model is made by ImIdText, so the black list and the stranger setting
// apply to ids of 2^31 and more as well.
struct tagSender {
  std::string idText;
  bool blackListed = false;
  bool isFriend = false;
  bool isStranger = false;
};

tagSender Relation(CCurrentUser& user, int64_t id) {
  tagSender s;
  s.idText = ImIdText(id);
  s.blackListed = user.IsBlackList(s.idText.c_str());
  s.isFriend = user.IsFriend(s.idText.c_str());
  s.isStranger = user.IsStranger(s.idText.c_str());
  return s;
}

// Any nonzero stranger limit counts as refusing non-friends; only zero lets them through.
bool RefusesStrangers(CUserPrimaryInfo& own) { return own.GetStrangerLimit() != 0; }

}  // namespace

bool CChatReactions::OnTextChat(_STRU_TEXT_CHAT* record) {
  CUserPrimaryInfo* own = OwnPrimary();
  if (!record || !own) return false;
  CCurrentUser& user = *GetCurrentUser();
  tagSender sender = Relation(user, record->i64UserId);
  // Dropping still returns true: the notice counts as handled, just not shown. The black list is
  // checked before friendship, so a black-listed friend is dropped too.
  if (sender.blackListed) return true;
  if (!sender.isFriend && RefusesStrangers(*own)) return true;
  // A sender who is neither a friend nor a known stranger is built from the notice's id, nick name
  // and face, with custom face 0 and status 2, and then added as a stranger.
  if (!sender.isFriend && !sender.isStranger) {
    CFriendUser* stranger = new CFriendUser(record->i64UserId, record->strNickName.str(), record->nFace);
    CUserPrimaryInfo* p = stranger->GetUserPrimaryInfo();
    p->SetCustomFace(0);
    p->SetStatus(2);
    // The lookup after AddStranger confirms the entry is reachable under the same id text the
    // filters used. If the add or the lookup fails, the message is reported as not handled.
    if (!user.AddStranger(stranger) || !user.GetFriendFromAll(sender.idText.c_str())) return false;
    sender.isStranger = true;
  }
  CFriendUser* known = user.GetFriendFromAll(sender.idText.c_str());
  // Every stranger, new or already known, gets an item in the strangers group on each message. The
  // item takes its face and nick name from the data model's entry, not from the notice.
  if (sender.isStranger && known && m_links.pMainPanel) {
    tagFriendItem item;
    item.userId = record->i64UserId;
    item.face = known->GetUserPrimaryInfo()->GetFace();
    item.nickName = known->GetUserPrimaryInfo()->GetNickName();
    item.status = 2;
    m_links.pMainPanel->AddFriendItem(DUNMARK_GROUP_STRANGERS, item);
  }
  // shown is false when there is no chat manager or OnResvChatMsg returns false. In that case the
  // main panel flashes a notice with the sender's nick name, status and face file.
  bool shown = m_links.pChatManager && m_links.pChatManager->OnResvChatMsg(record);
  if (!shown && known && m_links.pMainPanel) {
    CUserPrimaryInfo* p = known->GetUserPrimaryInfo();
    m_links.pMainPanel->NotifyChatMessage(record->i64UserId, p->GetNickName().c_str(), p->GetStatus(),
                                          mainwnd::FaceFileFor(*p).c_str());
  }
  return true;
}

bool CChatReactions::OnChatCommand(_STRU_CHAT_COMMAND_ID* record) {
  CUserPrimaryInfo* own = OwnPrimary();
  if (!record || !own) return false;
  tagSender sender = Relation(*GetCurrentUser(), record->i64SenderId);
  if (sender.blackListed) return true;
  if (!sender.isFriend && RefusesStrangers(*own)) return true;
  // Unlike OnTextChat, a command from an unknown sender is dropped instead of creating a stranger.
  if (!sender.isFriend && !sender.isStranger) return true;
  if (m_links.pChatManager) m_links.pChatManager->OnRecvCommand(record);
  return true;
}

bool CChatReactions::OnSendRefused(_STRU_SEND_REFUSED* record) {
  if (!record || !OwnPrimary()) return false;
  if (m_links.pChatManager) m_links.pChatManager->OnSendRefused(record);
  return true;
}

// A file offer obeys the stranger setting as a message does: a user who
// refuses non-friends' messages gets no chat window opened by a stranger's
// offer either.
bool CChatReactions::OnFileRequest(_STRU_FILE_FT_RQ* record) {
  CUserPrimaryInfo* own = OwnPrimary();
  if (!record || !own) return false;
  tagSender sender = Relation(*GetCurrentUser(), record->i64SenderId);
  if (sender.blackListed) return true;
  // An unknown sender's offer is dropped without creating a stranger. Both of these checks return
  // true, so their order does not change the outcome.
  if (!sender.isFriend && !sender.isStranger) return true;
  if (!sender.isFriend && RefusesStrangers(*own)) return true;
  // OpenChatWithUser repeats the black-list check and opens nothing unless the sender has a
  // friend-user entry with primary info. The offer goes to the chat manager either way.
  OpenChatWithUser(record->i64SenderId);
  if (m_links.pChatManager) m_links.pChatManager->OnResvFileMsg(record);
  return true;
}

bool CChatReactions::OnGroupChat(_STRU_CMM_CHAT_CM* record) {
  if (!record) return false;
  // Group messages pass no sender filter. When the chat manager does not take one, the result is
  // whether the main panel accepted a notice for that community.
  if (m_links.pChatManager && m_links.pChatManager->OnResvCmmMsg(record)) return true;
  return m_links.pMainPanel && m_links.pMainPanel->NotifyGroupMessage(static_cast<int64_t>(record->nCommunityId));
}

void CChatReactions::OpenChatWithUser(int64_t userId) {
  CCurrentUser* user = GetCurrentUser();
  if (!user || !m_links.pChatManager) return;
  std::string id = ImIdText(userId);
  if (user->IsBlackList(id.c_str())) return;
  CUser* entry = user->GetAUser(id.c_str());
  CFriendUser* f = entry ? entry->GetFriendUser() : nullptr;
  // Only ids that resolve to a friend user with primary info get a window; the window is shown
  // first and its user info refreshed after.
  if (!f || !f->GetUserPrimaryInfo()) return;
  m_links.pChatManager->OnShowChatDlg(userId);
  m_links.pChatManager->OnUpdataUserInfo(userId);
}

void CChatReactions::OpenFileTransfer(int64_t userId) {
  CCurrentUser* user = GetCurrentUser();
  if (user && m_links.pChatManager && !user->IsBlackList(ImIdText(userId).c_str()))
    m_links.pChatManager->OnSendFileMsg(userId);
}

void CChatReactions::StartVideoChat(int64_t userId) {
  CCurrentUser* user = GetCurrentUser();
  if (user && m_links.pChatManager && !user->IsBlackList(ImIdText(userId).c_str()))
    m_links.pChatManager->OnVideoChat(userId);
}

void CChatReactions::StartAudioChat(int64_t userId) {
  CCurrentUser* user = GetCurrentUser();
  if (user && m_links.pChatManager && !user->IsBlackList(ImIdText(userId).c_str()))
    m_links.pChatManager->OnAudioChat(userId);
}

CIMCommentDlg* CChatReactions::OpenCommunityChat(int64_t groupId) {
  // No black-list check applies here; the result is null when there is no chat manager.
  return m_links.pChatManager ? m_links.pChatManager->OnShowCommentDlg(groupId) : nullptr;
}
