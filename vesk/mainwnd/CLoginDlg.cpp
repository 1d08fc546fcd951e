/*
 * Runs the login dialog: it reads the encrypted login settings file into members and the account
 * combo, then restores the saved options, which can log in at once. OnOK validates the account and
 * password and refuses an account that another process already holds through its "IM$" mutex. It
 * then hands the account to the current user, applies that account's skin and saves the settings.
 * The decrypted document text is kept in m_strDocument, so account switching, clearing and saving
 * all work on one in-memory copy. A child soft keyboard types into the password field through
 * OnSoftKey.
 */
#include "CLoginDlg.h"

#include <shellapi.h>

#include "CGifCtrl.h"
#include "CLoginSettingDlg.h"
#include "CUrlMsger.h"
#include "CXmlHelper.h"
#include "CoreGlobals.h"
#include "Dunmark.h"
#include "GbkText.h"
#include "LoginRules.h"
#include "LoginTexts.h"
#include "MainWndEnv.h"
#include "OrnalSkin.h"
#include "Scrivel.h"

namespace {

// Readers never visit more saved accounts than this.
const int kMaxSavedAccounts = 100000;

// Text that is not a number gives 0; larger values wrap modulo 256, so "257" gives 1.
uint8_t ByteOf(const std::string& text) {
  return static_cast<uint8_t>(std::strtol(text.c_str(), nullptr, 10));
}

// Finds the child element name of the root (adding the root and the child
// when a document lacks them) and makes it the current element.
void EnterChild(CXmlHelper& xml, const char* name) {
  // FindChildElem searches from the reset position, so the first child with this name is taken.
  xml.ResetPos();
  if (!xml.FindChildElem(name)) {
    xml.ResetPos();
    if (!xml.FindElem()) xml.AddElem("xml");
    // The empty loop steps the child position past every existing child before the new one is
    // added.
    while (xml.FindChildElem()) {
    }
    xml.AddChildElem(name);
  }
  xml.IntoElem();
}

// The control id, skin kind and skin class that SkinControls applies to each control; a null class
// leaves the kind's default.
const struct {
  int id;
  int kind;
  const char* skinClass;
} kControlSkins[] = {
    {IDC_LOGIN_ACCOUNT, SKIN_KIND_COMBOBOX, nullptr},
    {IDC_LOGIN_PASSWORD, SKIN_KIND_EDIT, "PersonEdit"},
    {IDC_LOGIN_HIDE, SKIN_KIND_CHECKBOX, nullptr},
    {IDC_LOGIN_REMEMBER, SKIN_KIND_CHECKBOX, nullptr},
    {IDC_LOGIN_AUTO, SKIN_KIND_CHECKBOX, nullptr},
    {IDOK, SKIN_KIND_BUTTON, nullptr},
    {IDC_LOGIN_NETSET, SKIN_KIND_BUTTON, nullptr},
    {IDC_LOGIN_APPLY, SKIN_KIND_BUTTON, nullptr},
    {IDC_LOGIN_CLEAR, SKIN_KIND_STATIC, "linkstatic"},
    {IDC_LOGIN_GETPASSWORD, SKIN_KIND_STATIC, "linkstatic"},
    {IDC_LOGIN_SOFTKEY, SKIN_KIND_BUTTON, "softboardbtn"},
    {IDC_LOGIN_ACCOUNT_LABEL, SKIN_KIND_STATIC, nullptr},
    {IDC_LOGIN_PASSWORD_LABEL, SKIN_KIND_STATIC, nullptr},
    {IDC_LOGIN_PASSWORD_FRAME, SKIN_KIND_GROUPBOX, nullptr},
};

}  // namespace

// Routes account selection changes, clicks on the two link statics, the three buttons and
// WM_DESTROY to their handlers.
BEGIN_MESSAGE_MAP(CLoginDlg, CDialog)
  ON_CBN_SELCHANGE(IDC_LOGIN_ACCOUNT, OnSelchangeAccount)
  ON_STN_CLICKED(IDC_LOGIN_CLEAR, OnClearAccount)
  ON_BN_CLICKED(IDC_LOGIN_NETSET, OnNetSettings)
  ON_BN_CLICKED(IDC_LOGIN_APPLY, OnApplyAccount)
  ON_STN_CLICKED(IDC_LOGIN_GETPASSWORD, OnGetPassword)
  ON_BN_CLICKED(IDC_LOGIN_SOFTKEY, OnSoftKeyboard)
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CLoginDlg::CLoginDlg(CWnd* pParent, ILoginDlgHost* host) : CDialog(IDD, pParent), m_pHost(host) {
  // The server block starts as the built-in default port and address; the proxy block stays zeroed
  // until settings are loaded or edited.
  memset(&m_server, 0, sizeof m_server);
  m_server.wPort = VESK_DEFAULT_LOGIN_PORT;
  gbk::CopyBounded(m_server.szAddress, sizeof m_server.szAddress, VESK_DEFAULT_LOGIN_SERVER);
  memset(&m_proxy, 0, sizeof m_proxy);
}

// The window is destroyed first, so OnDestroy tears down the advert's window while m_pAdvert still
// points at it; the proxy block, which holds the proxy password, is wiped last.
CLoginDlg::~CLoginDlg() {
  if (m_hWnd) DestroyWindow();
  delete m_pAdvert;
  SecureZeroMemory(&m_proxy, sizeof m_proxy);
}

void CLoginDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  // The password edit is bound to m_strKeyboardText, the string OnSoftKey edits between its two
  // UpdateData calls.
  DDX_Text(pDX, IDC_LOGIN_PASSWORD, m_strKeyboardText);
}

void CLoginDlg::SkinControls() {
  dsSkinWindowEx(m_hWnd, SKIN_KIND_DIALOG, "nomaxdialog", 1);
  for (const auto& s : kControlSkins) dsSkinWindowEx(::GetDlgItem(m_hWnd, s.id), s.kind, s.skinClass, 0);
}

BOOL CLoginDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  SkinControls();

  LoadLoginSettings();
  ApplySavedOptions();
  if (!ContinueModal()) return TRUE;  // the automatic login already closed it

  ::SetForegroundWindow(m_hWnd);
  // Swapping the tool-window style for the app-window style gives the dialog a taskbar button.
  ModifyStyleEx(WS_EX_TOOLWINDOW, WS_EX_APPWINDOW);

  // Any earlier advert control is deleted before a fresh one is created.
  delete m_pAdvert;
  m_pAdvert = new CGifCtrl;
  m_pAdvert->Create(CRect(7, 32, 335, 95), this, IDC_LOGIN_ADVERT);
  ShowLoginAdvert();

  UpdateWindow();
  CenterWindow(CWnd::GetDesktopWindow());
  ApplySkinColour();
  // With a remembered account in its field, what is left to type is the password.
  CString account;
  GetDlgItemText(IDC_LOGIN_ACCOUNT, account);
  // TRUE lets the dialog put the focus on its first control; FALSE is returned once the focus has
  // been moved to the password by hand.
  if (account.IsEmpty()) return TRUE;
  GotoDlgCtrl(GetDlgItem(IDC_LOGIN_PASSWORD));
  return FALSE;
}

// Loads the configuration of the account read from the settings file, so the dialog opens in that
// account's skin.
void CLoginDlg::ApplySkinColour() {
  CCurrentUser* user = GetCurrentUser();
  if (!user || !user->GetConfig()) return;
  CConfig* config = user->GetConfig();
  config->LoadConfig(m_i64AccountId);
  ApplySkinColour(*config);
}

// The whole skin state is the account's: an account that chose no colour or
// texture shows the skin as the program starts with it, not the one of the
// account that logged in before.
void CLoginDlg::ApplySkinColour(CConfig& config) {
  int hue = 0, saturation = 0, lightness = 0, item = 0;
  config.get_moStyleCfg()->get_SkinInfo(hue, saturation, lightness, item);
  // Item codes 100..107 are colours and 200..208 textures; any other code counts as neither.
  const bool colour = item >= 100 && item <= 107, texture = item >= 200 && item <= 208;
  HWND panel = m_pHost ? m_pHost->GetMainPanelWindow() : nullptr;
  if (panel) dsSkinSetDrawItemVisible(panel, 101, 109, FALSE, FALSE);
  // A texture shows draw item code minus 99, inside the 101..109 range just hidden: 203 shows 104,
  // 200 shows 101 and 208 shows 109.
  if (texture) dsSkinSetDrawItemVisible(panel, item - 99, item - 99, 1, 1);
  if (colour || texture)
    dsSkinAdjustColor(hue, saturation, lightness);
  else
    dsSkinAdjustColor(0, 0, 0);  // the skin engine's own start
  // The panel is redrawn with all its children so the new colour reaches every child window.
  if (panel) ::RedrawWindow(panel, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

bool CLoginDlg::LoadLoginSettings() {
  CXmlHelper xml;
  xml.SetEncrypt(true);
  if (!xml.Load(mainwnd::LoginSettingsPath().c_str())) return false;
  // The decrypted text is kept for the later lookups and saves. Sections that EnterChild adds
  // below exist only in this parser until a save.
  m_strDocument = xml.GetDoc();

  EnterChild(xml, "LoginServer");
  // The port is cut to 16 bits, and a missing attribute gives 0.
  m_server.wPort = static_cast<uint16_t>(std::strtol(xml.GetAttrib("SrvPort").c_str(), nullptr, 10));
  gbk::CopyBounded(m_server.szAddress, sizeof m_server.szAddress, xml.GetAttrib("SrvAddr").c_str());
  EnterChild(xml, "ProxyServer");
  m_byProxyType = ByteOf(xml.GetAttrib("ProxyType"));
  m_proxy.wPort = static_cast<uint16_t>(std::strtol(xml.GetAttrib("ProxyPort").c_str(), nullptr, 10));
  gbk::CopyBounded(m_proxy.szAddress, sizeof m_proxy.szAddress, xml.GetAttrib("ProxyServer").c_str());
  gbk::CopyBounded(m_proxy.szUserName, sizeof m_proxy.szUserName, xml.GetAttrib("ProxyUserName").c_str());
  gbk::CopyBounded(m_proxy.szPassword, sizeof m_proxy.szPassword, xml.GetAttrib("ProxyPassword").c_str());
  EnterChild(xml, "currentuser");
  m_i64AccountId = login::ReadSavedAccount(xml.GetAttrib("userid"));

  // The combo is filled only when the window exists; called earlier, only the members are set.
  HWND combo = m_hWnd ? ::GetDlgItem(m_hWnd, IDC_LOGIN_ACCOUNT) : nullptr;
  if (combo) ::SendMessageA(combo, CB_RESETCONTENT, 0, 0);
  xml.ResetPos();
  // Each entry is appended to the combo. The loop does not stop at a match, so when several
  // entries carry the current account, the last one sets the selection and options.
  for (int n = 0; n < kMaxSavedAccounts && xml.FindChildElem("loginuser"); ++n) {
    std::string idText = xml.GetChildAttrib("userid");
    LRESULT item = combo ? ::SendMessageA(combo, CB_INSERTSTRING, static_cast<WPARAM>(-1),
                                          reinterpret_cast<LPARAM>(idText.c_str()))
                         : CB_ERR;
    if (login::ReadSavedAccount(idText) != m_i64AccountId) continue;
    if (combo && item >= 0) ::SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(item), 0);
    m_byAutoLogin = ByteOf(xml.GetChildAttrib("autologin"));
    m_byHideLogin = ByteOf(xml.GetChildAttrib("bhidelogin"));
    m_byRememberPassword = ByteOf(xml.GetChildAttrib("rempassword"));
    // A password is only ever given back for an entry saved with 记住密码.
    m_strPassword = m_byRememberPassword == 1 ? xml.GetChildAttrib("userpassword") : std::string();
  }
  return true;
}

// Runs once from OnInitDialog after the settings are loaded; the checkboxes start from the saved
// bytes.
void CLoginDlg::ApplySavedOptions() {
  CheckDlgButton(IDC_LOGIN_REMEMBER, m_byRememberPassword ? BST_CHECKED : BST_UNCHECKED);
  if (m_byRememberPassword && !m_strPassword.IsEmpty()) SetDlgItemText(IDC_LOGIN_PASSWORD, m_strPassword);
  // The invisible option is set before an automatic login presses OK, so an
  // account saved as invisible logs in invisibly.
  CheckDlgButton(IDC_LOGIN_HIDE, m_byHideLogin ? BST_CHECKED : BST_UNCHECKED);
  // Automatic login is switched off when it was not saved or the host reports a log-off. It is
  // left unchecked when no password was remembered.
  if (!m_byAutoLogin || (m_pHost && m_pHost->IsLoggedOff())) {
    CheckDlgButton(IDC_LOGIN_AUTO, BST_UNCHECKED);
  } else if (!m_strPassword.IsEmpty()) {
    CheckDlgButton(IDC_LOGIN_AUTO, BST_CHECKED);
    // OnOK logs in straight away; on success it ends the dialog, which OnInitDialog detects
    // through ContinueModal.
    OnOK();
  }
}

void CLoginDlg::ErrorBox(const char* text) { dsSkinMessageBox(m_hWnd, text, TXT_ERROR_CAPTION, MB_OK | MB_ICONERROR); }

// Reads the fields, validates them, checks that no other process holds the account, and hands the
// login to the current user. Each failure shows an error box and keeps the dialog open.
void CLoginDlg::OnOK() {
  CString account;
  GetDlgItemText(IDC_LOGIN_ACCOUNT, account);
  GetDlgItemText(IDC_LOGIN_PASSWORD, m_strPassword);
  std::string cleaned;
  int64_t accountId = 0;
  login::AccountCheck check = login::CheckAccountText(account.GetString(), &cleaned, &accountId);
  // The cleaned account text is written back before any error, so the box shows what was actually
  // checked.
  SetDlgItemText(IDC_LOGIN_ACCOUNT, cleaned.c_str());
  // The three options are taken from the checkboxes even when validation fails below.
  m_byAutoLogin = IsDlgButtonChecked(IDC_LOGIN_AUTO) == BST_CHECKED;
  m_byHideLogin = IsDlgButtonChecked(IDC_LOGIN_HIDE) == BST_CHECKED;
  m_byRememberPassword = IsDlgButtonChecked(IDC_LOGIN_REMEMBER) == BST_CHECKED;
  switch (check) {
    case login::AccountCheck::Empty: ErrorBox(TXT_ACCOUNT_EMPTY); return;
    case login::AccountCheck::NotDigits: ErrorBox(TXT_ACCOUNT_DIGITS); return;
    case login::AccountCheck::OutOfRange: ErrorBox(TXT_ACCOUNT_RANGE); return;
    case login::AccountCheck::Ok: break;
  }
  // The account id changes only after the text passed every check.
  m_i64AccountId = accountId;
  if (m_strPassword.IsEmpty()) {
    ErrorBox(TXT_PASSWORD_EMPTY);
    return;
  }

  std::string number = login::AccountNumberText(m_i64AccountId);
  std::string mutexName = "IM$" + number;
  // The host's own account mutex is closed first so that the open below cannot find it.
  if (m_pHost) m_pHost->CloseAccountMutex();
  // Opening the mutex only probes it: a handle means another process created it for this account.
  HANDLE other = ::OpenMutexA(MUTEX_ALL_ACCESS, FALSE, mutexName.c_str());
  if (other) {
    ::CloseHandle(other);
    ErrorBox((std::string(TXT_ALREADY_LOGGED_IN) + number + TXT_NO_DOUBLE_LOGIN).c_str());
    return;
  }

  CCurrentUser* user = GetCurrentUser();
  CUserInfo* info = user ? user->GetUserInfo() : nullptr;
  CUserPrimaryInfo* primary = info ? info->GetUserPrimaryInfo() : nullptr;
  // Without a primary user info, the dialog stays open and shows no message.
  if (!primary) return;
  primary->SetUserId(m_i64AccountId);
  info->SetUserPwd(m_strPassword.GetString());
  user->SetInvisibleLogin(m_byHideLogin == 1);
  // The settings are those of the account that logs in, not of the one the
  // dialog opened with (whose skin colour it showed), the skin included.
  if (CConfig* config = user->GetConfig()) {
    config->LoadConfig(m_i64AccountId);
    ApplySkinColour(*config);
  }
  // Settings are saved before the dialog ends; a failed save is only logged and does not stop the
  // login.
  SaveLoginSettings();
  EndDialog(IDOK);
}

bool CLoginDlg::SaveLoginSettings() {
  CXmlHelper xml;
  xml.SetEncrypt(true);
  // Without a stored document, or when it does not parse, a skeleton with the three sections is
  // built.
  if (m_strDocument.IsEmpty() || !xml.SetDoc(m_strDocument)) {
    xml.SetDoc(TXT_XML_DECLARATION);
    xml.AddElem("xml");
    xml.AddChildElem("LoginServer");
    xml.AddChildElem("ProxyServer");
    xml.AddChildElem("currentuser");
  }
  EnterChild(xml, "LoginServer");
  xml.SetAttrib("SrvPort", static_cast<int>(m_server.wPort));
  xml.SetAttrib("SrvAddr", m_server.szAddress);
  EnterChild(xml, "ProxyServer");
  xml.SetAttrib("ProxyType", static_cast<int>(m_byProxyType));
  xml.SetAttrib("ProxyPort", static_cast<int>(m_proxy.wPort));
  xml.SetAttrib("ProxyServer", m_proxy.szAddress);
  xml.SetAttrib("ProxyUserName", m_proxy.szUserName);
  xml.SetAttrib("ProxyPassword", m_proxy.szPassword);
  EnterChild(xml, "currentuser");
  // The id is stored as a signed 32-bit value: 3000000000 becomes -1294967296.
  xml.SetAttrib("userid", static_cast<int32_t>(static_cast<uint32_t>(m_i64AccountId)));
  SaveAccountEntry(xml);
  // The in-memory copy takes the new document even when writing the file fails.
  m_strDocument = xml.GetDoc();
  const std::string path = mainwnd::LoginSettingsPath();
  if (xml.Save(path.c_str())) return true;
  // The login goes on with what was typed; the next start shows the old settings.
  VESK_LOG(LOG_ERROR, "system", "login settings not saved to %s", path.c_str());
  return false;
}

// Updates the first entry that carries the current account and returns. Otherwise a new entry is
// appended after the last child.
void CLoginDlg::SaveAccountEntry(CXmlHelper& xml) {
  xml.ResetPos();
  for (int n = 0; n < kMaxSavedAccounts && xml.FindChildElem("loginuser"); ++n) {
    if (login::ReadSavedAccount(xml.GetChildAttrib("userid")) != m_i64AccountId) continue;
    xml.IntoElem();
    // Unticking 记住密码 takes the stored password away.
    xml.SetAttrib("userpassword", m_byRememberPassword ? m_strPassword.GetString() : "");
    xml.SetAttrib("autologin", m_byAutoLogin);
    xml.SetAttrib("bhidelogin", m_byHideLogin);
    xml.SetAttrib("rempassword", m_byRememberPassword);
    xml.OutOfElem();
    return;
  }
  xml.ResetPos();
  while (xml.FindChildElem()) {
  }
  xml.AddChildElem("loginuser");
  xml.IntoElem();
  xml.SetAttrib("userid", static_cast<int32_t>(static_cast<uint32_t>(m_i64AccountId)));
  // A new entry stores a password only when 记住密码 is ticked.
  if (m_byRememberPassword) xml.SetAttrib("userpassword", m_strPassword.GetString());
  xml.SetAttrib("autologin", m_byAutoLogin);
  xml.SetAttrib("bhidelogin", m_byHideLogin);
  xml.SetAttrib("rempassword", m_byRememberPassword);
  xml.OutOfElem();
}

// Looks up the first matching entry in the in-memory document and sets the three option bytes from
// it. When nothing matches, the options keep their previous values.
CString CLoginDlg::LoadSavedAccount(int64_t accountId) {
  if (m_strDocument.IsEmpty()) return CString();
  CXmlHelper xml;
  if (!xml.SetDoc(m_strDocument)) return CString();
  for (int n = 0; n < kMaxSavedAccounts && xml.FindChildElem("loginuser"); ++n) {
    if (login::ReadSavedAccount(xml.GetChildAttrib("userid")) != accountId) continue;
    m_byAutoLogin = ByteOf(xml.GetChildAttrib("autologin"));
    m_byHideLogin = ByteOf(xml.GetChildAttrib("bhidelogin"));
    m_byRememberPassword = ByteOf(xml.GetChildAttrib("rempassword"));
    // An entry not saved with 记住密码 gives no password even when one is stored.
    if (m_byRememberPassword != 1) return CString();
    return CString(xml.GetChildAttrib("userpassword"));
  }
  return CString();
}

// The selected list item's text is read rather than the edit field, which during CBN_SELCHANGE may
// still show the previous selection.
void CLoginDlg::OnSelchangeAccount() {
  HWND combo = ::GetDlgItem(m_hWnd, IDC_LOGIN_ACCOUNT);
  LRESULT sel = ::SendMessageA(combo, CB_GETCURSEL, 0, 0);
  if (sel < 0) return;
  LRESULT len = ::SendMessageA(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(sel), 0);
  // Empty items and items over 1024 characters are ignored.
  if (len <= 0 || len > 1024) return;
  // The buffer holds one extra byte for the terminator that CB_GETLBTEXT writes; the resize then
  // drops it.
  std::string text(static_cast<size_t>(len) + 1, '\0');
  ::SendMessageA(combo, CB_GETLBTEXT, static_cast<WPARAM>(sel), reinterpret_cast<LPARAM>(&text[0]));
  text.resize(static_cast<size_t>(len));
  m_i64AccountId = login::ReadSavedAccount(text);
  m_strPassword = LoadSavedAccount(m_i64AccountId);
  SetDlgItemText(IDC_LOGIN_PASSWORD, m_strPassword);
  CheckDlgButton(IDC_LOGIN_REMEMBER, m_byRememberPassword ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(IDC_LOGIN_AUTO, m_byAutoLogin ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(IDC_LOGIN_HIDE, m_byHideLogin ? BST_CHECKED : BST_UNCHECKED);
}

// Compares whole item texts byte for byte and returns the first matching index, or -1. Items
// longer than 1024 characters are skipped.
int CLoginDlg::FindExactAccount(HWND hCombo, const char* text) {
  LRESULT count = ::SendMessageA(hCombo, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    LRESULT len = ::SendMessageA(hCombo, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0);
    if (len < 0 || len > 1024) continue;
    std::string item(static_cast<size_t>(len) + 1, '\0');
    ::SendMessageA(hCombo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item[0]));
    item.resize(static_cast<size_t>(len));
    if (item == text) return static_cast<int>(i);
  }
  return -1;
}

// Removes the first saved entry of the current account from the document and the combo. It then
// selects the first remaining account, or clears the fields, and saves with that account as the
// current user.
void CLoginDlg::OnClearAccount() {
  if (m_strDocument.IsEmpty()) return;
  CXmlHelper xml;
  if (!xml.SetDoc(m_strDocument)) return;
  std::string removedId;
  for (int n = 0; n < kMaxSavedAccounts && xml.FindChildElem("loginuser"); ++n) {
    std::string idText = xml.GetChildAttrib("userid");
    if (login::ReadSavedAccount(idText) != m_i64AccountId) continue;
    xml.IntoElem();
    xml.RemoveElem();
    xml.OutOfElem();
    // An entry with an empty userid still counts as removed; the single space marks that, and the
    // combo search then looks for a one-space item.
    removedId = idText.empty() ? std::string(" ") : idText;
    break;
  }
  // With no entry removed, neither the combo nor the file changes.
  if (removedId.empty()) return;

  HWND combo = ::GetDlgItem(m_hWnd, IDC_LOGIN_ACCOUNT);
  int item = FindExactAccount(combo, removedId.c_str());
  // When no combo item matches, the current account stays as it was and is written back unchanged.
  if (item >= 0) {
    ::SendMessageA(combo, CB_DELETESTRING, static_cast<WPARAM>(item), 0);
    if (::SendMessageA(combo, CB_GETCOUNT, 0, 0) > 0) {
      ::SendMessageA(combo, CB_SETCURSEL, 0, 0);
      CString first;
      GetDlgItemText(IDC_LOGIN_ACCOUNT, first);
      m_i64AccountId = login::ReadSavedAccount(first.GetString());
      m_strPassword = LoadSavedAccount(m_i64AccountId);
      SetDlgItemText(IDC_LOGIN_PASSWORD, m_strPassword);
    } else {
      m_i64AccountId = 0;
      m_strPassword.Empty();
      SetDlgItemText(IDC_LOGIN_ACCOUNT, "");
      SetDlgItemText(IDC_LOGIN_PASSWORD, "");
    }
  }
  EnterChild(xml, "currentuser");
  xml.SetAttrib("userid", static_cast<int32_t>(static_cast<uint32_t>(m_i64AccountId)));
  m_strDocument = xml.GetDoc();
  // Encryption is switched on only for the save; the in-memory text was parsed as plain text.
  xml.SetEncrypt(true);
  xml.Save(mainwnd::LoginSettingsPath().c_str());
}

// The settings dialog edits copies. They are copied back only on IDOK and reach the file at the
// next SaveLoginSettings.
void CLoginDlg::OnNetSettings() {
  CLoginSettingDlg dlg(nullptr);
  dlg.SetServerInfo(m_server);
  dlg.SetProxyInfo(m_byProxyType, m_proxy);
  if (dlg.DoModal() != IDOK) return;
  m_byProxyType = dlg.GetProxyType();
  dlg.GetServerInfo(m_server);
  dlg.GetProxyInfo(m_proxy);
}

// Opens the registration page by passing the link as the browser's parameter.
void CLoginDlg::OnApplyAccount() {
  ::ShellExecuteA(nullptr, "open", "IEXPLORE", CUrlMsger::GetRigestAccountLink().c_str(), nullptr,
                  SW_SHOWDEFAULT);
}

void CLoginDlg::OnGetPassword() {
  ::ShellExecuteA(nullptr, "open", "IEXPLORE", CUrlMsger::GetGetPassWordLink().c_str(), nullptr,
                  SW_SHOWDEFAULT);
}

// Plays the login picture from the program folder, with the home page as the advert's link.
void CLoginDlg::ShowLoginAdvert() {
  if (!m_pAdvert) return;
  std::string picture = mainwnd::ProgramFolder() + "\\Images\\Advert\\login.gif";
  m_pAdvert->AddAdvertInfo(picture.c_str(), CUrlMsger::GetHomePageLink().c_str());
  m_pAdvert->Play();
}

void CLoginDlg::OnSoftKeyboard() {
  // The keyboard is created once as a child of this dialog and placed 5 pixels below its button;
  // later presses only focus and show it.
  if (!m_keyboard.GetSafeHwnd()) {
    m_keyboard.Create(IDD_SOFTKEYBOARD, this);
    m_keyboard.m_pOwner = this;
    CRect button;
    ::GetWindowRect(::GetDlgItem(m_hWnd, IDC_LOGIN_SOFTKEY), &button);
    m_keyboard.SetWindowPos(nullptr, button.left, button.bottom + 5, 0, 0,
                            SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  m_keyboard.SetFocus();
  m_keyboard.ShowWindow(SW_SHOW);
}

void CLoginDlg::OnSoftKey(int nKey) {
  static const char kSigns[] = "`-=\\[];',./";  // keys 27..37
  // The edit's current text is pulled in first, so characters typed on the real keyboard are kept.
  UpdateData(TRUE);
  // Keys 1..26 give 'a'..'z', 27..37 the signs, 38..46 '1'..'9', 47 gives '0', 48 a space and 51
  // deletes the last character. For example key 40 gives '3' and key 30 gives '\'. Keys 49, 50 and
  // any others add nothing.
  if (nKey >= 1 && nKey <= 26) {
    m_strKeyboardText += static_cast<char>('a' + nKey - 1);
  } else if (nKey >= 27 && nKey <= 37) {
    m_strKeyboardText += kSigns[nKey - 27];
  } else if (nKey >= 38 && nKey <= 46) {
    m_strKeyboardText += static_cast<char>('1' + nKey - 38);
  } else if (nKey == 47) {
    m_strKeyboardText += '0';
  } else if (nKey == 48) {
    m_strKeyboardText += ' ';
  } else if (nKey == 51 && !m_strKeyboardText.IsEmpty()) {
    m_strKeyboardText = m_strKeyboardText.Left(m_strKeyboardText.GetLength() - 1);
  }
  // The edited text is written back to the password edit.
  UpdateData(FALSE);
}

// The keyboard and advert windows are destroyed before the dialog's own window goes.
void CLoginDlg::OnDestroy() {
  if (m_keyboard.GetSafeHwnd()) m_keyboard.DestroyWindow();
  if (m_pAdvert && m_pAdvert->GetSafeHwnd()) m_pAdvert->DestroyWindow();
  CDialog::OnDestroy();
}
