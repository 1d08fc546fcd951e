/*
 * Moves the system settings between the dialog's controls and the current user's configuration.
 * Reload copies the style, chat, notify and reply settings into check boxes, radio groups, edit
 * boxes and the quick-reply combo. Apply reads them back, saves the style configuration and tells
 * the manager's event sink what changed. OnInitDialog must fill the combo first, because Reload
 * selects replies by their table index. The browse button writes a chosen folder into the
 * receive-folder field.
 */
#include "CCurrentUser.h"
#include "CSettingInit.h"
#include "CSettingManager.h"
#include "SettingDialogs.h"
#include "SettingsRules.h"

namespace {

// Null when no current user has been set; Reload and Apply then do nothing.
CConfig* Config() {
  CCurrentUser* user = CSettingInit::GetCurrentUser();
  return user ? user->GetConfig() : nullptr;
}

// The quick replies of the chat window's send button (their command ids are
// kept as the chosen reply).
const struct {
  // Attached to each combo item as its data and saved as the reply id. Id 0 is the entry that
  // stays selected when no id matches.
  int id;
  const char* text;
} kQuickReplies[] = {
    {0, "\xCE\xDE"},                                   // 无
    {0x8101, "\xC4\xE3\xBA\xC3\xA3\xAC\xCE\xD2\xD5\xFD\xC3\xA6"},  // 你好，我正忙
    {0x8102, "\xC9\xD4\xBA\xF3\xC1\xAA\xCF\xB5\xC4\xE3"},          // 稍后联系你
    {0x8103, "\xD5\xFD\xD4\xDA\xBF\xAA\xBB\xE1"},                  // 正在开会
};

}  // namespace

// Adds the replies in table order with their ids as item data, so Apply can read the id back from
// the selection. Both reply edits are limited to 200 characters, the same limit Apply passes to
// CutGbk.
BOOL CSysSettingDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  HWND combo = ::GetDlgItem(m_hWnd, IDC_SS_QUICK_REPLY);
  for (const auto& reply : kQuickReplies) {
    LRESULT i = ::SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(reply.text));
    ::SendMessageA(combo, CB_SETITEMDATA, i, reply.id);
  }
  ::SendDlgItemMessageA(m_hWnd, IDC_SS_AWAY_TEXT, EM_LIMITTEXT, 200, 0);
  ::SendDlgItemMessageA(m_hWnd, IDC_SS_BUSY_TEXT, EM_LIMITTEXT, 200, 0);
  return TRUE;
}

void CSysSettingDlg::Reload() {
  CConfig* config = Config();
  // Controls are only touched once both a config and a window exist.
  if (!config || !GetSafeHwnd()) return;
  CStyleConfig* style = config->get_moStyleCfg();
  CChatConfig* chat = config->get_moChatCfg();
  CNotifyConfig* notify = config->get_moNotifyCfg();
  auto check = [this](int id, bool on) { CheckDlgButton(id, on ? BST_CHECKED : BST_UNCHECKED); };
  check(IDC_SS_AUTOPOP, chat->get_mbEnableAutoPopWnd());
  check(IDC_SS_REMARK, style->get_mbRemarkName());
  check(IDC_SS_TOPMOST, style->get_mbEnableWindowTop());
  check(IDC_SS_AUTOHIDE, style->get_mbFormAutoHide());
  check(IDC_SS_ONLINE_ONLY, style->get_mbOnlyOnlineUser());
  check(IDC_SS_LARGE, style->get_mbLargeImage());
  check(IDC_SS_HIDE_STRANGERS, style->Get_StrangGroupHide());
  check(IDC_SS_HIDE_BLACK, style->Get_BlackGroupHide());
  // A shortcut style of 2 selects the CTRL_ENTER radio; any other value selects ENTER.
  CheckRadioButton(IDC_SS_ENTER, IDC_SS_CTRL_ENTER,
                   chat->get_mbyTCSendShotCutStyle() == 2 ? IDC_SS_CTRL_ENTER : IDC_SS_ENTER);
  check(IDC_SS_SOUND, notify->get_mbEnablePlaySound());
  check(IDC_SS_NOTIFY_ONLINE, notify->get_mbOnline());
  check(IDC_SS_NOTIFY_OFFLINE, notify->get_mbOffline());
  SetDlgItemText(IDC_SS_FOLDER, chat->get_mstrAcpFilePath().c_str());
  check(IDC_SS_AUTOREPLY, chat->get_FastResponse());
  SetDlgItemText(IDC_SS_AWAY_TEXT, chat->get_LeftResponse().c_str());
  SetDlgItemText(IDC_SS_BUSY_TEXT, chat->get_BusyResponse().c_str());
  HWND combo = ::GetDlgItem(m_hWnd, IDC_SS_QUICK_REPLY);
  // Index 0 is selected first, and a matching id then selects its table index; 0x8102 selects
  // index 2. An unknown id leaves index 0.
  int chosen = config->get_moRevertCfg()->GetRevertID();
  ::SendMessageA(combo, CB_SETCURSEL, 0, 0);
  for (int i = 0; i < static_cast<int>(sizeof kQuickReplies / sizeof kQuickReplies[0]); ++i)
    if (kQuickReplies[i].id == chosen) ::SendMessageA(combo, CB_SETCURSEL, i, 0);
  CheckRadioButton(IDC_SS_CLOSE_MIN, IDC_SS_CLOSE_QUIT, style->get_mbMinAtClose() ? IDC_SS_CLOSE_MIN : IDC_SS_CLOSE_QUIT);
  check(IDC_SS_CLOSE_ASK, style->Get_ShowAskQuitDlg());
}

// Returns false only when there is no config; no field is checked. The four view flags are read
// before anything is written, so only the ones that changed are reported afterwards.
bool CSysSettingDlg::Apply() {
  CConfig* config = Config();
  if (!config) return false;
  CStyleConfig* style = config->get_moStyleCfg();
  CChatConfig* chat = config->get_moChatCfg();
  CNotifyConfig* notify = config->get_moNotifyCfg();
  auto on = [this](int id) { return IsDlgButtonChecked(id) == BST_CHECKED; };
  bool onlineOnly = style->get_mbOnlyOnlineUser(), large = style->get_mbLargeImage();
  bool hideStrangers = style->Get_StrangGroupHide(), hideBlack = style->Get_BlackGroupHide();
  chat->set_mbEnableAutoPopWnd(on(IDC_SS_AUTOPOP));
  style->set_mbRemarkName(on(IDC_SS_REMARK));
  style->set_mbEnableWindowTop(on(IDC_SS_TOPMOST));
  style->set_mbFormAutoHide(on(IDC_SS_AUTOHIDE));
  style->set_mbOnlyOnlineUser(on(IDC_SS_ONLINE_ONLY));
  style->set_mbLargeImage(on(IDC_SS_LARGE));
  style->Set_StrangGroupHide(on(IDC_SS_HIDE_STRANGERS));
  style->Set_BlackGroupHide(on(IDC_SS_HIDE_BLACK));
  // Writes 2 for the CTRL_ENTER radio and 1 otherwise, the pair that Reload reads.
  chat->set_mbyTCSendShotCutStyle(on(IDC_SS_CTRL_ENTER) ? 2 : 1);
  notify->set_mbEnablePlaySound(on(IDC_SS_SOUND));
  notify->set_mbOnline(on(IDC_SS_NOTIFY_ONLINE));
  notify->set_mbOffline(on(IDC_SS_NOTIFY_OFFLINE));
  CString folder, away, busy;
  GetDlgItemText(IDC_SS_FOLDER, folder);
  GetDlgItemText(IDC_SS_AWAY_TEXT, away);
  GetDlgItemText(IDC_SS_BUSY_TEXT, busy);
  chat->set_mstrAcpFilePath(static_cast<const char*>(folder));
  chat->set_FastResponse(on(IDC_SS_AUTOREPLY));
  chat->set_LeftResponse(pravel::CutGbk(static_cast<const char*>(away), 200));
  chat->set_BusyResponse(pravel::CutGbk(static_cast<const char*>(busy), 200));
  // With no selection, CB_GETCURSEL returns CB_ERR (negative), and the saved reply id stays
  // unchanged.
  LRESULT reply = ::SendDlgItemMessageA(m_hWnd, IDC_SS_QUICK_REPLY, CB_GETCURSEL, 0, 0);
  if (reply >= 0)
    config->get_moRevertCfg()->SetRevertID(
        static_cast<int>(::SendDlgItemMessageA(m_hWnd, IDC_SS_QUICK_REPLY, CB_GETITEMDATA, reply, 0)));
  style->set_mbMinAtClose(on(IDC_SS_CLOSE_MIN));
  style->Set_ShowAskQuitDlg(on(IDC_SS_CLOSE_ASK));
  // Saved before any notification is sent to the sink.
  config->SaveStyleCfg();
  // The windows follow the changed views: only what changed is reported,
  // then the panel applies the whole style.
  if (ISettingEventSink* sink = m_pManager->GetEventSink()) {
    // Turning on only the large-image box sends 4 and then 0; with no changed view flag only 0 is
    // sent.
    if (onlineOnly != style->get_mbOnlyOnlineUser()) sink->OnStyleChanged(3);
    if (large != style->get_mbLargeImage()) sink->OnStyleChanged(4);
    if (hideStrangers != style->Get_StrangGroupHide()) sink->OnStyleChanged(5);
    if (hideBlack != style->Get_BlackGroupHide()) sink->OnStyleChanged(6);
    sink->OnStyleChanged(0);
  }
  return true;
}

void CSysSettingDlg::OnOK() {
  // The dialog stays open when Apply returns false.
  if (Apply()) ShowWindow(SW_HIDE);
}

BOOL CSysSettingDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  // The browse button is handled here and never reaches CDialog. When AfxBrowseForFolder returns
  // false, the field keeps its text.
  if (LOWORD(wParam) == IDC_SS_BROWSE) {
    CString folder;
    // "选择接收文件夹"
    if (AfxBrowseForFolder(this, "\xD1\xA1\xD4\xF1\xBD\xD3\xCA\xD5\xCE\xC4\xBC\xFE\xBC\xD0", folder))
      SetDlgItemText(IDC_SS_FOLDER, folder);
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}
