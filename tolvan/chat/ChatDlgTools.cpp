// The tool-bar actions of the one-to-one chat window: the font bar and the
// input view's font, the text effects, the emoticon picker, the window shake,
// inserting a picture file, the formula editor and the history page.
#include <ctime>
#include <string>

#include "CChatSideDlg.h"
#include "CHtmlCtrl.h"
#include "CHtmlCtrlWnd.h"
#include "CIMChatDlg.h"
#include "ChatMessages.h"
#include "ChatRules.h"
#include "ChatTexts.h"
#include "Equon.h"
#include "ToolRules.h"
#include "TolvanFolders.h"
#include "ChatWindowParts.h"
#include "Dunmark.h"
#include "ISystemFacade.h"
#include "OrnalSkin.h"
#include "ProtocolRecords.h"
#include "TolvanGlobals.h"

namespace {

CCurrentUser* User() { return TolvanCurrentUser(); }

}  // namespace

void CIMChatDlg::ApplySavedFont() {
  chatparts::ApplyFontBar(Input(), m_fontBar);
  CCurrentUser* user = User();
  int effect = user ? user->GetConfig()->get_moChatCfg()->get_TextSpecific() : 0;
  if (effect >= 1 && effect <= 3) ApplyEffect(effect);
}

// The one-to-one window keeps the chosen effect for the next chats.
void CIMChatDlg::OnEffectCommand(UINT id) {
  int effect = EffectOf(id);
  ApplyEffect(effect);
  if (CCurrentUser* user = User()) user->GetConfig()->get_moChatCfg()->set_TextSpecific(effect);
}

void CIMChatDlg::OnShakeWndBtnChecked() {
  CCurrentUser* user = User();
  CUser* entry = user ? user->GetUser(m_i64PeerId) : nullptr;
  CFriendUser* f = entry ? entry->GetFriendUser() : nullptr;
  CUserPrimaryInfo* peer = f ? f->GetUserPrimaryInfo() : nullptr;
  if (!peer) return;
  long long now = static_cast<long long>(time(nullptr));
  switch (chat::CheckShake(peer->GetStatus(), user->GetTmpState()->GetActiveState(m_i64PeerId), now,
                           m_llLastShake)) {
    case chat::SHAKE_PEER_OFFLINE: Tip(1, TXT_SHAKE_OFFLINE); return;
    case chat::SHAKE_TOO_OFTEN: Tip(2, TXT_SHAKE_TOO_OFTEN); return;
    case chat::SHAKE_OK: break;
  }
  m_llLastShake = now;
  CUserPrimaryInfo* own = TolvanOwnInfo();
  if (!own) return;
  _STRU_CHAT_COMMAND_ID command;
  command.i64SenderId = own->GetUserId();
  command.i64ReceiverId = m_i64PeerId;
  command.byFlags = _STRU_CHAT_COMMAND_ID::FLAG_SHAKE;
  if (m_pSystemChat) m_pSystemChat->SendChatCommand(&command);
  StartShake();
}

// The own custom picture folder "<module>\Users\<own id>\Images\", made
// once; empty while there is no own user.
const std::string& CIMChatDlg::CreateCustomImagesDir() {
  if (!m_strCustomImagesDir.empty()) return m_strCustomImagesDir;
  CUserPrimaryInfo* own = TolvanOwnInfo();
  if (!own) return m_strCustomImagesDir;
  std::string folder = GetUserFolder(m_strModuleFolder, own->GetUserId()) + "\\Images\\";
  if (::GetFileAttributesA(folder.c_str()) == INVALID_FILE_ATTRIBUTES) ::CreateDirectoryA(folder.c_str(), nullptr);
  m_strCustomImagesDir = folder;
  return m_strCustomImagesDir;
}

// The formula editor makes a picture in the own picture folder, which is
// made first (the editor cannot use a folder that does not exist).
void CIMChatDlg::OnFormulaBtnChecked() {
  if (!User() || !TolvanOwnInfo()) return;
  const std::string& folder = CreateCustomImagesDir();
  if (folder.empty() || !SetFormulaTempPath(folder.c_str())) return;
  char path[260] = {};
  if (!GetFormulaPathName(path, sizeof path)) return;
  if (CreateFormulaDlg(path, sizeof path) == 1)
    if (CHtmlCtrl* input = Input()) input->InsertImage(path);
}

// The history page comes (opening a hidden side panel first) and goes.
void CIMChatDlg::OnMsgRecordBtnChecked() {
  if (!m_pSide) return;
  if (m_bSideHidden) OnBtnSpliterChecked();
  if (m_pSide->HasMsgRecordPage()) m_pSide->HideMsgRecordPage();
  else ShowHistoryPage();
}

void CIMChatDlg::ShowHistoryPage() {
  if (!m_pSide) return;
  if (m_bSideHidden) OnBtnSpliterChecked();
  m_pSide->ShowMsgRecordPage(m_i64PeerId);
  OnResizeWidth();
}
