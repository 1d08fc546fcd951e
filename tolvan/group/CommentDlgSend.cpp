// Sending from the group chat window and showing a group message: the send
// checks (the same text again within 3 s is refused, unless the core told
// that it did not go), the sender named by his card followed by his id, the
// recent-group record, and messages of blocked members neither shown nor
// kept.
#include <cstring>
#include <ctime>

#include "CHistoryMsger.h"
#include "CHtmlCtrl.h"
#include "CHtmlCtrlWnd.h"
#include "CIMCommentDlg.h"
#include "CLocalData.h"
#include "ChatRules.h"
#include "ChatTexts.h"
#include "ChatWindowParts.h"
#include "Dunmark.h"
#include "GbkText.h"
#include "GroupWindowMarks.h"
#include "ICustomFileControl.h"
#include "ISystemFacade.h"
#include "ProtocolRecords.h"
#include "Purlin.h"
#include "Scrivel.h"
#include "TolvanGlobals.h"

namespace {

uint32_t SystemTick() { return ::GetTickCount(); }

// The card of a member in a group; empty when there is none.
std::string CardOf(CCommunity* group, int64_t member) {
  CCommunityMemberInfo* info = group ? group->GetMemberInfo(member) : nullptr;
  return info ? info->Card(0) : std::string();
}

}  // namespace

void CIMCommentDlg::OnBtnSendChecked() {
  CUserPrimaryInfo* own = TolvanOwnInfo();
  CHtmlCtrl* input = Input();
  if (!own || !input) return;
  // A refused message stays in the input, for the user to change or send
  // later; only its tip says why.
  auto refuse = [&](chat::EGroupSendCheck check) {
    Tip(chat::GroupSendRefusalKind(check), chat::GroupSendRefusalTip(check));
  };
  if (own->GetStatus() == 0) {
    refuse(chat::GSEND_OFFLINE);
    return;
  }
  CCommunity* group = TolvanCurrentUser()->GetCommunityByID(static_cast<int32_t>(m_i64GroupId));
  if (!group) return;
  std::string card = CardOf(group, own->GetUserId());

  _STRU_CMM_CHAT_CM record;
  record.nCommunityId = static_cast<int32_t>(m_i64GroupId);
  record.i64UserId = own->GetUserId();
  record.oChat.nStatus = own->GetStatus();
  record.oChat.i64UserId = own->GetUserId();
  record.oChat.strNickName = card.empty() ? own->GetNickName() : card;
  record.oChat.nFace = own->GetFace();
  record.oChat.nTime = static_cast<int32_t>(time(nullptr));
  input->GetRecord(&record.oChat);

  uint32_t now = m_pfnTick ? m_pfnTick() : SystemTick();
  // A missing word filter lets the text pass.
  bool passes = !m_pFilter || m_pFilter->CheckText(record.oChat.strText.c_str());
  chat::EGroupSendCheck check = chat::CheckGroupSend(own->GetStatus(), record.oChat.lstPictures.size(),
                                                     record.oChat.strText.str(), m_lastSend, now, passes);
  if (check != chat::GSEND_OK) {
    refuse(check);
    return;
  }
  m_lastSend.text = chat::WithoutBlanks(record.oChat.strText.str());
  m_lastSend.tick = now;
  // The pictures go ahead of the message, to the group (a group id is
  // never passed as a user's).
  if (m_pCustomFile)
    chatparts::ForEachCustomPicture(input, [this](const char* path, long size) {
      m_pCustomFile->SendGroupCustomFile(static_cast<int32_t>(m_i64GroupId), path, size);
    });
  record.oChat.byAutoReply = 1;
  int sent = m_pSystemCmm ? m_pSystemCmm->SendCommunityChat(&record) : 0;
  if (sent <= 0) {
    // Not taken by the core: neither shown nor kept as sent; the text stays.
    Tip(2, TXT_SEND_FAILED);
    m_lastSend = chat::tagLastSend();
    return;
  }
  input->ResetHtml();
  ResolveTextInfo(&record, true);
}

void CIMCommentDlg::ShowNotSent(int reason, const char* text) {
  // Only the last text sent is guarded: an earlier one told now leaves it.
  if (text && chat::WithoutBlanks(text) == m_lastSend.text) m_lastSend = chat::tagLastSend();
  CChatWindowBase::ShowNotSent(reason, text);
}

void CIMCommentDlg::ResolveTextInfo(_STRU_CMM_CHAT_CM* record, bool own) {
  CUserPrimaryInfo* self = TolvanOwnInfo();
  if (!record || !self) return;
  if (!own && !::GetFocus()) ::FlashWindow(m_hWnd, TRUE);
  _STRU_TEXT_CHAT& chat = record->oChat;
  if (own) chat.i64UserId = self->GetUserId();
  const int64_t sender = chat.i64UserId;
  CCurrentUser* user = TolvanCurrentUser();
  std::string name;
  if (!own && user->GetConfig()->get_moStyleCfg()->get_mbRemarkName()) {
    CUser* entry = user->GetUser(sender);
    CFriendUser* f = entry ? entry->GetFriendUser() : nullptr;
    if (CUserPrimaryInfo* p = f ? f->GetUserPrimaryInfo() : nullptr)
      name = p->GetLocalName().empty() ? p->GetNickName() : p->GetLocalName();
  }
  if (name.empty()) name = chat.strNickName.str();
  CCommunity* group = user->GetCommunityByID(static_cast<int32_t>(m_i64GroupId));
  if (!group) return;
  chat.strNickName = chat::GroupSenderName(CardOf(group, sender), name, sender);

  _tagLocalCommData recent;
  memset(&recent, 0, sizeof recent);
  recent.i64CommId = static_cast<int32_t>(m_i64GroupId);
  gbk::CopyBounded(recent.szName, sizeof recent.szName, group->GetName().c_str());
  recent.nLastTime = chat.nTime;
  CLocalData(m_strModuleFolder).WriteLocalCommData(self->GetUserId(), recent, false);

  if (m_side.IsMemberBlocked(sender)) {
    // Dropped unseen, but counted where a watcher sees that it came.
    ++m_nDroppedOfBlocked;
    ::SetPropA(m_hWnd, GROUP_DROPPED_OF_BLOCKED_PROP, reinterpret_cast<HANDLE>(static_cast<INT_PTR>(m_nDroppedOfBlocked)));
    return;
  }
  if (CHtmlCtrl* view = Messages()) view->AddRecord(&chat, own, 0xFFFFFF);
  if (!CHistoryMsger::WriteCommHistoryMsg(self->GetUserId(), record)) {
    // Shown but not kept: the user hears of the loss.
    WriteLog(LOG_ERROR, "system", "group chat: a message of group %lld was not kept in the history: %s",
             static_cast<long long>(m_i64GroupId), CHistoryMsger::GetLastWriteError(self->GetUserId()).c_str());
    Tip(0, TXT_NOT_STORED);
  }
  m_side.OnMessageStored(m_i64GroupId);
}
