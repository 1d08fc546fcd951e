// Receiving in the one-to-one chat window: showing a message (own or the
// peer's) and keeping it in the history, the peer's shakes and typing
// notices, and the request for the peer's details. Also what the window
// does with calls and files until their pages exist: it says so.
#include <cstring>

#include "CChatSideDlg.h"
#include "CHistoryMsger.h"
#include "CHtmlCtrl.h"
#include "CHtmlCtrlWnd.h"
#include "CIMChatDlg.h"
#include "CLocalData.h"
#include "ChatMessages.h"
#include "ChatRules.h"
#include "ChatTexts.h"
#include "Dunmark.h"
#include "GbkText.h"
#include "ISystemFacade.h"
#include "ProtocolRecords.h"
#include "Scrivel.h"
#include "TolvanGlobals.h"

namespace {

CUserPrimaryInfo* PeerPrimary(int64_t peer, CUser** entryOut = nullptr) {
  CCurrentUser* user = TolvanCurrentUser();
  CUser* entry = user ? user->GetUser(peer) : nullptr;
  if (entryOut) *entryOut = entry;
  CFriendUser* f = entry ? entry->GetFriendUser() : nullptr;
  return f ? f->GetUserPrimaryInfo() : nullptr;
}

// The peer's contact record for the recent-contact list.
_tagLocalUserData ContactRecord(CUser& entry, CUserPrimaryInfo& p, int32_t time) {
  _tagLocalUserData r;
  memset(&r, 0, sizeof r);
  CGroup* group = entry.GetGroupPtr();
  gbk::CopyBounded(r.szGroupName, sizeof r.szGroupName,
                   group ? group->GetGroupInfo()->get_mstrName().c_str() : DUNMARK_GROUP_STRANGERS);
  r.i64UserId = p.GetUserId();
  gbk::CopyBounded(r.szNickName, sizeof r.szNickName, p.GetNickName().c_str());
  gbk::CopyBounded(r.szRemarkName, sizeof r.szRemarkName, p.GetLocalName().c_str());
  r.nFace = p.GetFace();
  r.byCustomFace = p.GetCustomFace();
  gbk::CopyBounded(r.szCustomFace, sizeof r.szCustomFace, p.GetCustomFaceFile().c_str());
  r.nLastTime = time;
  // The signature is cut to 127 bytes at a character boundary.
  gbk::CopyBounded(r.szSignature, 128, p.GetEmotion().c_str());
  return r;
}

}  // namespace

// The task-bar button flashes until the window comes to the front, unless it
// is there already.
void CIMChatDlg::FlashChatWnd() {
  if (::GetForegroundWindow() == m_hWnd) return;
  FLASHWINFO flash = {sizeof flash, m_hWnd, FLASHW_TRAY | FLASHW_TIMERNOFG, 0, 0};
  ::FlashWindowEx(&flash);
}

void CIMChatDlg::ResolveTextInfo(_STRU_TEXT_CHAT* record, bool own) {
  CUserPrimaryInfo* self = TolvanOwnInfo();
  CHtmlCtrl* view = Messages();
  if (!record || !self) return;
  std::string name;
  CCurrentUser* user = TolvanCurrentUser();
  if (user->GetConfig()->get_moStyleCfg()->get_mbRemarkName()) {
    CUser* entry = nullptr;
    CUserPrimaryInfo* sender = PeerPrimary(record->i64UserId, &entry);
    if (sender && entry) {
      if (!sender->GetLocalName().empty()) name = sender->GetLocalName();
      CLocalData contacts(m_strModuleFolder);
      contacts.WriteLocalUserData(self->GetUserId(), ContactRecord(*entry, *sender, record->nTime), true);
    }
  }
  if (own) {
    record->i64UserId = self->GetUserId();
    name = self->GetNickName();
  } else {
    FlashChatWnd();
    // His message has come: he is no longer typing it.
    EndPeerTyping();
  }
  if (name.empty()) name = record->strNickName.str();
  record->strNickName = name;
  if (view) view->AddRecord(record, own, 0xFFFFFF);
  if (!CHistoryMsger::WriteChatHistoryMsg(self->GetUserId(), m_i64PeerId, record)) {
    // Shown but not kept: the user hears of the loss.
    WriteLog(LOG_ERROR, "system", "chat: a message with %lld was not kept in the history: %s",
             static_cast<long long>(m_i64PeerId), CHistoryMsger::GetLastWriteError(self->GetUserId()).c_str());
    Tip(0, TXT_NOT_STORED);
  }
  // An open history page shows what was just said, sent or received.
  if (m_pSide && m_pSide->GetSafeHwnd()) ::PostMessageA(m_pSide->GetSafeHwnd(), WM_REFRESH_HISTORY, 0, 0);
}

void CIMChatDlg::OnRecvShake() {
  FlashChatWnd();
  Tip(0, TXT_SHAKE_RECEIVED);
  StartShake();
}

void CIMChatDlg::OnRecvTyping() {
  ::ShowWindow(::GetDlgItem(m_hWnd, IDC_CHAT_STATUS), SW_HIDE);
  m_typing.ShowWindow(SW_SHOW);
  KillTimer(TYPING_TIMER);
  SetTimer(TYPING_TIMER, 5000, nullptr);
}

void CIMChatDlg::EndPeerTyping() {
  KillTimer(TYPING_TIMER);
  ::ShowWindow(::GetDlgItem(m_hWnd, IDC_CHAT_STATUS), SW_SHOWNORMAL);
  m_typing.ShowWindow(SW_HIDE);
}

void CIMChatDlg::RequestPeerInfo() {
  CCurrentUser* user = TolvanCurrentUser();
  CUser* entry = user ? user->GetUser(m_i64PeerId) : nullptr;
  CFriendUser* f = entry ? entry->GetFriendUser() : nullptr;
  if (!f || !entry->IsInFriend() || f->HasDetails() || !m_pSystemChat) return;
  m_pSystemChat->RequestUserInfo(m_i64PeerId);
}

void CIMChatDlg::OnUpdataUserInfo() { ::PostMessageA(m_hWnd, WM_REFRESH_PEER, 0, 0); }

void CIMChatDlg::ModifyUserName(const char*) { OnFullChildItem(); }

// The peer's appraisals were downloaded: the side panel reads them again.
void CIMChatDlg::UpdateUserInfo() {
  if (m_pSide) m_pSide->UpdatePeerInfo(true);
}


