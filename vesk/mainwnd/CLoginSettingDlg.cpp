/*
 * Edits the server address and port, the proxy type and the proxy fields for the login dialog. The
 * caller sets copies with SetServerInfo and SetProxyInfo before DoModal, and OnInitDialog shows
 * them. OnOK checks both ports and writes the controls back into the copies, which the caller
 * reads after IDOK.
 */
#include "CLoginSettingDlg.h"

#include <cstring>

#include "GbkText.h"
#include "LoginRules.h"
#include "LoginTexts.h"
#include "OrnalSkin.h"

namespace {

// A proxy type is the index of its text here, both when the combo is filled and when OnOK maps
// text back to a type.
const char* const kProxyTypeTexts[] = {TXT_PROXY_NONE, TXT_PROXY_HTTP, TXT_PROXY_SOCKS5};
const int kProxyFields[] = {IDC_SET_PROXYADDR, IDC_SET_PROXYPORT, IDC_SET_PROXYUSER, IDC_SET_PROXYPASS};

}  // namespace

BEGIN_MESSAGE_MAP(CLoginSettingDlg, CDialog)
  ON_CBN_SELCHANGE(IDC_SET_PROXYTYPE, OnSelchangeProxyType)
END_MESSAGE_MAP()

CLoginSettingDlg::CLoginSettingDlg(CWnd* pParent) : CDialog(IDD, pParent) {
  // Zeroed until the caller sets the copies; without them the dialog shows empty fields and port
  // 0.
  memset(&m_server, 0, sizeof m_server);
  memset(&m_proxy, 0, sizeof m_proxy);
}

bool CLoginSettingDlg::SetServerInfo(const LoginServerInfo& server) {
  m_server = server;
  return true;
}

bool CLoginSettingDlg::SetProxyInfo(uint8_t proxyType, const ProxyInfo& proxy) {
  m_byProxyType = proxyType;
  m_proxy = proxy;
  return true;
}

BOOL CLoginSettingDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  HWND combo = ::GetDlgItem(m_hWnd, IDC_SET_PROXYTYPE);
  // Filled in order, so a combo index equals the position in kProxyTypeTexts.
  for (int i = 0; i < 3; ++i)
    ::SendMessageA(combo, CB_INSERTSTRING, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(kProxyTypeTexts[i]));
  ::SendMessageA(combo, CB_SETCURSEL, 0, 0);
  SetDlgItemText(IDC_SET_SRVADDR, m_server.szAddress);
  SetDlgItemInt(IDC_SET_SRVPORT, m_server.wPort, TRUE);
  // A type outside the list leaves no item selected.
  ::SendMessageA(combo, CB_SETCURSEL, m_byProxyType <= PROXY_SOCKS5 ? m_byProxyType : static_cast<WPARAM>(-1), 0);
  SetDlgItemText(IDC_SET_PROXYADDR, m_proxy.szAddress);
  SetDlgItemInt(IDC_SET_PROXYPORT, m_proxy.wPort, TRUE);
  SetDlgItemText(IDC_SET_PROXYUSER, m_proxy.szUserName);
  SetDlgItemText(IDC_SET_PROXYPASS, m_proxy.szPassword);
  dsSkinWindowEx(m_hWnd, SKIN_KIND_DIALOG, "nomaxdialog", 1);
  UpdateProxyControls();
  return TRUE;
}

// The four proxy fields are disabled only when the selected text equals the no-proxy text,
// ignoring case. With no selection they stay enabled.
void CLoginSettingDlg::UpdateProxyControls() {
  HWND combo = ::GetDlgItem(m_hWnd, IDC_SET_PROXYTYPE);
  LRESULT sel = ::SendMessageA(combo, CB_GETCURSEL, 0, 0);
  bool none = false;
  if (sel >= 0) {
    char text[64] = {0};
    LRESULT len = ::SendMessageA(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(sel), 0);
    // A text too long for the buffer is not read, so the buffer stays empty and compares as not
    // the no-proxy text.
    if (len >= 0 && len < static_cast<LRESULT>(sizeof text))
      ::SendMessageA(combo, CB_GETLBTEXT, static_cast<WPARAM>(sel), reinterpret_cast<LPARAM>(text));
    none = lstrcmpiA(text, TXT_PROXY_NONE) == 0;
  }
  for (int id : kProxyFields) ::EnableWindow(::GetDlgItem(m_hWnd, id), !none);
}

void CLoginSettingDlg::OnSelchangeProxyType() { UpdateProxyControls(); }

void CLoginSettingDlg::OnOK() {
  CString text;
  uint16_t serverPort = 0, proxyPort = 0;
  // Ports are refused unless they are numbers the protocol can carry.
  GetDlgItemText(IDC_SET_SRVPORT, text);
  // Both ports are parsed before the check. The focus then goes to the server port when it is bad,
  // otherwise to the proxy port. The proxy port must parse even when the proxy fields are
  // disabled.
  bool serverOk = login::ParsePortText(text.GetString(), &serverPort);
  GetDlgItemText(IDC_SET_PROXYPORT, text);
  bool proxyOk = login::ParsePortText(text.GetString(), &proxyPort);
  if (!serverOk || !proxyOk) {
    dsSkinMessageBox(m_hWnd, TXT_PORT_INVALID, TXT_ERROR_CAPTION, MB_OK | MB_ICONERROR);
    ::SetFocus(::GetDlgItem(m_hWnd, serverOk ? IDC_SET_PROXYPORT : IDC_SET_SRVPORT));
    return;
  }
  GetDlgItemText(IDC_SET_SRVADDR, text);
  gbk::CopyBounded(m_server.szAddress, sizeof m_server.szAddress, text.GetString());
  m_server.wPort = serverPort;

  // The combo's text is matched against the three texts, ignoring case; text that matches none
  // leaves the proxy type unchanged.
  GetDlgItemText(IDC_SET_PROXYTYPE, text);
  for (int i = 0; i < 3; ++i)
    if (lstrcmpiA(text.GetString(), kProxyTypeTexts[i]) == 0) m_byProxyType = static_cast<uint8_t>(i);

  GetDlgItemText(IDC_SET_PROXYADDR, text);
  gbk::CopyBounded(m_proxy.szAddress, sizeof m_proxy.szAddress, text.GetString());
  m_proxy.wPort = proxyPort;
  GetDlgItemText(IDC_SET_PROXYUSER, text);
  gbk::CopyBounded(m_proxy.szUserName, sizeof m_proxy.szUserName, text.GetString());
  GetDlgItemText(IDC_SET_PROXYPASS, text);
  gbk::CopyBounded(m_proxy.szPassword, sizeof m_proxy.szPassword, text.GetString());
  EndDialog(IDOK);
}
