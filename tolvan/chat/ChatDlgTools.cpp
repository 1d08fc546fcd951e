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

CUserPrimaryInfo* OwnPrimary() {
  CCurrentUser* user = User();
  return user ? user->GetUserInfo()->GetUserPrimaryInfo() : nullptr;
}

const char* EffectName(int effect) {
  switch (effect) {
    case 1: return TXT_EFFECT_SHADOW;
    case 2: return TXT_EFFECT_WATERCOLOUR;
    case 3: return TXT_EFFECT_EMBOSS;
    default: return TXT_EFFECT_NONE;
  }
}

}  // namespace

void CIMChatDlg::OnFontBtnChecked(int show) {
  if (m_fontBar.GetSafeHwnd()) m_fontBar.ShowWindow(show);
  CRect rc;
  GetClientRect(&rc);
  RectifyChildWnd(rc.Width(), rc.Height());
}

void CIMChatDlg::ApplyFontToInput() { chatparts::ApplyFontBar(Input(), m_fontBar); }

LRESULT CIMChatDlg::OnFontSetChange() {
  ApplyFontToInput();
  chatparts::SaveFontBar(m_fontBar);
  return 0;
}

void CIMChatDlg::ApplySavedFont() {
  ApplyFontToInput();
  CHtmlCtrl* input = Input();
  CCurrentUser* user = User();
  int effect = user ? user->GetConfig()->get_moChatCfg()->get_TextSpecific() : 0;
  if (effect < 1 || effect > 3) return;
  if (input) input->SetEditEffect(static_cast<uint8_t>(effect));
  m_toolBar.SetEffectText(EffectName(effect));
}

void CIMChatDlg::OnFontEffectBnClicked() { chatparts::PopMenuAtCursor(m_menus[MENU_EFFECT], m_hWnd); }

void CIMChatDlg::OnEffectCommand(UINT id) {
  int effect = id == ID_EFFECT_SHADOW ? 1 : id == ID_EFFECT_WATERCOLOUR ? 2 : id == ID_EFFECT_EMBOSS ? 3 : 0;
  m_toolBar.SetEffectText(EffectName(effect));
  if (CHtmlCtrl* input = Input()) input->SetEditEffect(static_cast<uint8_t>(effect));
  if (CCurrentUser* user = User()) user->GetConfig()->get_moChatCfg()->set_TextSpecific(effect);
}

// The emoticon picker of the emoticon library, placed above the tool bar.
void CIMChatDlg::OnExpressionBtnChecked() {
  if (CUserPrimaryInfo* own = OwnPrimary()) chatparts::ShowEmoticonPicker(m_pPicker, this, m_toolBar, own->GetUserIdText());
}

LRESULT CIMChatDlg::OnEmoticonPicked(WPARAM wParam) {
  chatparts::OnEmoticonPicked(m_pPicker, wParam, Input());
  return 0;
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
  CUserPrimaryInfo* own = OwnPrimary();
  if (!own) return;
  _STRU_CHAT_COMMAND_ID command;
  command.i64SenderId = own->GetUserId();
  command.i64ReceiverId = m_i64PeerId;
  command.byFlags = _STRU_CHAT_COMMAND_ID::FLAG_SHAKE;
  if (m_pSystemChat) m_pSystemChat->SendChatCommand(&command);
  m_nShakeStep = 0;
  SetTimer(SHAKE_TIMER, 10, nullptr);
}

// One step of this window's shake: 4 pixels left, up, right or down.
void CIMChatDlg::ShakeStep() {
  CRect rc;
  GetWindowRect(&rc);
  chat::tagShakeStep step = chat::ShakeStep(m_nShakeStep);
  SetWindowPos(&CWnd::wndTop, rc.left + step.dx, rc.top + step.dy, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
  if (++m_nShakeStep >= chat::kShakeSteps) {
    m_nShakeStep = 0;
    KillTimer(SHAKE_TIMER);
  }
}

void CIMChatDlg::OnSendPicBtnChecked() { InsertPictureFile(); }

void CIMChatDlg::InsertPictureFile() {
  char file[MAX_PATH];
  if (!chatparts::AskPictureFile(m_hWnd, file)) return;
  if (CHtmlCtrl* input = Input()) input->InsertImage(file);
}

// The own custom picture folder "<module>\Users\<own id>\Images\", made
// once; empty while there is no own user.
const std::string& CIMChatDlg::CreateCustomImagesDir() {
  if (!m_strCustomImagesDir.empty()) return m_strCustomImagesDir;
  CUserPrimaryInfo* own = OwnPrimary();
  if (!own) return m_strCustomImagesDir;
  std::string folder = GetUserFolder(m_strModuleFolder, own->GetUserId()) + "\\Images\\";
  if (::GetFileAttributesA(folder.c_str()) == INVALID_FILE_ATTRIBUTES) ::CreateDirectoryA(folder.c_str(), nullptr);
  m_strCustomImagesDir = folder;
  return m_strCustomImagesDir;
}

// The formula editor makes a picture in the own picture folder, which is
// made first (the editor cannot use a folder that does not exist).
void CIMChatDlg::OnFormulaBtnChecked() {
  if (!User() || !OwnPrimary()) return;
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
