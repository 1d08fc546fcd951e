// Sending from the one-to-one chat window: the send with its checks, the
// keys and menus that send, the quick replies and the typing notice.
#include <cstdio>
#include <ctime>

#include "CHtmlCtrl.h"
#include "CHtmlCtrlWnd.h"
#include "CIMChatDlg.h"
#include "ChatMessages.h"
#include "ChatRules.h"
#include "ChatTexts.h"
#include "ChatWindowParts.h"
#include "Dunmark.h"
#include "ICustomFileControl.h"
#include "ISystemFacade.h"
#include "OrnalSkin.h"
#include "ProtocolRecords.h"
#include "Purlin.h"
#include "Scrivel.h"
#include "TolvanGlobals.h"

namespace {

CCurrentUser* User() { return TolvanCurrentUser(); }

}  // namespace

bool CIMChatDlg::OnBtnSendChecked() {
  CUserPrimaryInfo* own = TolvanOwnInfo();
  CHtmlCtrl* input = Input();
  if (!own || !input) return false;
  // A refused message stays in the input, for the user to change or send
  // later; only its tip says why.
  if (own->GetStatus() == 0) {
    Tip(1, chat::SendRefusalTip(chat::SEND_OFFLINE));
    return false;
  }
  _STRU_TEXT_CHAT record;
  record.i64UserId = m_i64PeerId;
  record.nStatus = own->GetStatus();
  record.strNickName = own->GetNickName();
  record.nFace = own->GetFace();
  record.nTime = static_cast<int32_t>(time(nullptr));
  input->GetRecord(&record);

  // A missing word filter lets the text pass (the window logs it once).
  chat::EFilterVerdict verdict = chat::FILTER_MISSING;
  if (m_pFilter) verdict = m_pFilter->CheckText(record.strText.c_str()) ? chat::FILTER_PASSES : chat::FILTER_REFUSES;
  chat::ESendCheck check = chat::CheckSend(own->GetStatus(), record.lstPictures.size(), record.strText.str(), verdict);
  if (check == chat::SEND_EMPTY) return true;
  if (check != chat::SEND_OK) {
    Tip(1, chat::SendRefusalTip(check));
    return false;
  }
  if (verdict == chat::FILTER_MISSING) {
    static bool logged = false;
    if (!logged) WriteLog(LOG_INFO, "system", "no word filter: messages are sent unfiltered");
    logged = true;
  }

  if (m_pCustomFile)
    chatparts::ForEachCustomPicture(input, [this](const char* path, long size) {
      m_pCustomFile->SendCustomFile(m_i64PeerId, path, size);
    });
  record.byAutoReply = 0;
  // A message the core did not take is not shown or stored as sent: the
  // user keeps the text and is told.
  int sent = m_pSystemChat ? m_pSystemChat->SendTextChat(&record) : 0;
  if (sent <= 0) {
    Tip(2, TXT_SEND_FAILED);
    return false;
  }
  input->ResetHtml();
  ResolveTextInfo(&record, true);
  return false;
}

void CIMChatDlg::ShowSendLength() {
  CHtmlCtrl* input = Input();
  HWND editor = input ? input->GetEditorWindow() : nullptr;
  if (!m_length.GetSafeHwnd() || !editor) return;
  // Counted again only when the input changed since the last count.
  int chars = ::GetWindowTextLengthA(editor);
  if (m_bLengthShown && chars == m_nLengthChars && !::SendMessageA(editor, EM_GETMODIFY, 0, 0)) return;
  ::SendMessageA(editor, EM_SETMODIFY, FALSE, 0);
  m_nLengthChars = chars;
  _STRU_TEXT_CHAT record;
  input->GetRecord(&record);
  chat::tagSendLength length = chat::SendLength(record.strText.str());
  if (length.over != m_bLengthOver) m_length.Invalidate();
  m_bLengthOver = length.over;
  m_bLengthShown = true;
  m_length.SetWindowText(length.text.c_str());
}

HBRUSH CIMChatDlg::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  HBRUSH brush = reinterpret_cast<HBRUSH>(Default());
  // Over the limit the length shows in red.
  if (pWnd && pWnd->GetSafeHwnd() == m_length.GetSafeHwnd() && m_bLengthOver) pDC->SetTextColor(RGB(200, 0, 0));
  (void)nCtlColor;
  return brush;
}

void CIMChatDlg::OnBtnSendClicked() {
  if (!OnBtnSendChecked()) return;
  CMenu& replies = m_menus[MENU_REPLY];
  HMENU sub = replies.GetSafeHmenu() ? ::GetSubMenu(replies.GetSafeHmenu(), 0) : nullptr;
  if (!sub) return;
  POINT pt;
  ::GetCursorPos(&pt);
  dsSkinTrackPopupMenu(sub, TPM_RIGHTBUTTON, pt.x, pt.y, m_hWnd, nullptr);
}

void CIMChatDlg::OnQuickReply(UINT id) {
  if (CCurrentUser* user = User()) user->GetConfig()->get_moRevertCfg()->SetRevertID(static_cast<int>(id));
  HMENU sub = m_menus[MENU_REPLY].GetSafeHmenu() ? ::GetSubMenu(m_menus[MENU_REPLY].GetSafeHmenu(), 0) : nullptr;
  char text[255] = "";
  if (sub) ::GetMenuStringA(sub, id, text, sizeof text, MF_BYCOMMAND);
  if (CHtmlCtrl* input = Input()) input->InsertString(text);
  OnBtnSendClicked();
}

// The user typed into the input: the peer is told, at most so often.
void CIMChatDlg::SendTypingNotice() {
  long long now = static_cast<long long>(time(nullptr));
  chat::CTypingThrottle& throttle = TolvanTypingThrottle();
  if (!throttle.Ready(now)) return;
  if (!m_pManager) {
    throttle.Touch(now);
    return;
  }
  CCurrentUser* user = User();
  CUser* entry = user ? user->GetUser(m_i64PeerId) : nullptr;
  CFriendUser* f = entry ? entry->GetFriendUser() : nullptr;
  CUserPrimaryInfo* peer = f ? f->GetUserPrimaryInfo() : nullptr;
  CUserPrimaryInfo* own = TolvanOwnInfo();
  if (!peer || peer->GetStatus() == 0 || !own) return;
  throttle.Touch(now);
  _STRU_CHAT_COMMAND_ID command;
  command.i64SenderId = own->GetUserId();
  command.i64ReceiverId = m_i64PeerId;
  command.byFlags = _STRU_CHAT_COMMAND_ID::FLAG_TYPING;
  if (m_pSystemChat) m_pSystemChat->SendChatCommand(&command);
}
