/*
 * Implements the about box and the close question. Both reach the current user's style
 * configuration through StyleConfig, which yields null when there is no user or no configuration.
 * The close question copies the stored close behaviour into its radio buttons when it opens, and
 * writes it back only in OnOK.
 */
#include "CPanelDialogs.h"

#include "CCurrentUser.h"
#include "CoreGlobals.h"
#include "OrnalSkin.h"

namespace {

CStyleConfig* StyleConfig() {
  CCurrentUser* user = GetCurrentUser();
  return user && user->GetConfig() ? user->GetConfig()->get_moStyleCfg() : nullptr;
}

}  // namespace

BOOL CAboutDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  // The program's own icon (the first icon of the program's module).
  HICON icon = ::LoadIconA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDI_PROGRAM));
  // If the program's own icon is missing, the system's standard application icon is shown instead.
  if (!icon) icon = ::LoadIconA(nullptr, IDI_APPLICATION);
  ::SendDlgItemMessageA(m_hWnd, IDC_ABOUT_ICON, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
  dsSkinSetNoSkin(::GetDlgItem(m_hWnd, IDC_ABOUT_ICON), TRUE);
  dsSkinWindowEx(m_hWnd, SKIN_KIND_DIALOG, "exdialog", 1);
  CenterWindow();
  return TRUE;
}

BOOL CAskQuitDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  CStyleConfig* style = StyleConfig();
  // Without a style configuration the dialog stops setting up here; the radios stay unset and
  // m_nQuit keeps its default of 0.
  if (!style) return FALSE;
  bool minimise = style->get_mbMinAtClose();
  m_nQuit = minimise ? 0 : 1;
  CheckRadioButton(IDC_ASK_MINIMIZE, IDC_ASK_QUIT, minimise ? IDC_ASK_MINIMIZE : IDC_ASK_QUIT);
  m_bAsk = style->Get_ShowAskQuitDlg();
  CheckDlgButton(IDC_ASK_DONTASK, m_bAsk ? BST_UNCHECKED : BST_CHECKED);
  // With asking turned off, OnOK runs before the dialog is shown. It reads the radio just set from
  // the stored choice, writes the same values back and ends with IDOK.
  if (!m_bAsk) {
    OnOK();
    return TRUE;
  }
  ::SetForegroundWindow(m_hWnd);
  dsSkinWindowEx(m_hWnd, SKIN_KIND_DIALOG, "nomaxdialog", 1);
  CenterWindow();
  return TRUE;
}

void CAskQuitDlg::OnOK() {
  m_nQuit = IsDlgButtonChecked(IDC_ASK_QUIT) == BST_CHECKED ? 1 : 0;
  // Stored only now, so that 取消 leaves the close behaviour as it was.
  if (CStyleConfig* style = StyleConfig()) {
    style->set_mbMinAtClose(m_nQuit == 0);
    // A checked don't-ask box stores false for showing the question, so the next open ends at
    // once.
    style->Set_ShowAskQuitDlg(IsDlgButtonChecked(IDC_ASK_DONTASK) != BST_CHECKED);
  }
  EndDialog(IDOK);
}

void CAskQuitDlg::OnDontAskAgain() {
  if (!StyleConfig() || IsDlgButtonChecked(IDC_ASK_DONTASK) != BST_CHECKED) return;
  // "您确定不再显示退出询问框吗？"
  int answer = dsSkinMessageBox(m_hWnd,
                                "\xC4\xFA\xC8\xB7\xB6\xA8\xB2\xBB\xD4\xD9\xCF\xD4\xCA\xBE\xCD\xCB\xB3\xF6\xD1\xAF\xCE\xCA"
                                "\xBF\xF2\xC2\xF0\xA3\xBF",
                                "", MB_YESNO | MB_ICONQUESTION);
  // Any answer but yes unchecks the box again, so OnOK then stores that the question is still
  // asked.
  if (answer != IDYES) CheckDlgButton(IDC_ASK_DONTASK, BST_UNCHECKED);
}

LRESULT CAskQuitDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND && LOWORD(wParam) == IDC_ASK_DONTASK && HIWORD(wParam) == BN_CLICKED) {
    // The base handler runs first and the box's state is read after it.
    LRESULT result = CDialog::WindowProc(message, wParam, lParam);
    OnDontAskAgain();
    return result;
  }
  return CDialog::WindowProc(message, wParam, lParam);
}
