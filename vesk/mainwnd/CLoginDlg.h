// The login dialog (template 132, "Vesk2010-用户登陆"): account, password and
// the three options; the login settings file "%s\Base.dat" (server, proxy,
// the account used last and the saved accounts), kept protected on disk.
#pragma once

#include <VeskAfx.h>

#include <cstdint>

#include "CSoftKeyboardDlg.h"
#include "ILoginDlgHost.h"
#include "LoginTypes.h"
#include "mainwnd_resource.h"

class CConfig;
class CGifCtrl;
class CXmlHelper;

class CLoginDlg : public CDialog {
  DECLARE_MESSAGE_MAP()
 public:
  enum { IDD = IDD_LOGIN };
  explicit CLoginDlg(CWnd* pParent = nullptr, ILoginDlgHost* host = nullptr);
  ~CLoginDlg() override;

  // Writes "%s\Base.dat"; false when it could not be written.
  bool SaveLoginSettings();
  // Reads "%s\Base.dat" into the members (and the account list when the
  // window exists); false when the file is missing or unreadable.
  bool LoadLoginSettings();
  // The keyboard's key index 1..51.
  void OnSoftKey(int nKey);

  // What the controller reads of the chosen login.
  int64_t GetAccountId() const { return m_i64AccountId; }
  const CString& GetPassword() const { return m_strPassword; }
  bool IsHideLogin() const { return m_byHideLogin == 1; }
  uint8_t GetProxyType() const { return m_byProxyType; }
  const LoginServerInfo& GetServerInfo() const { return m_server; }
  const ProxyInfo& GetProxyInfo() const { return m_proxy; }
  // Switches automatic login off and saves the settings, when it was on.
  void SwitchOffAutoLogin() {
    if (!m_byAutoLogin) return;
    m_byAutoLogin = 0;
    SaveLoginSettings();
  }

  int64_t m_i64AccountId = 0;
  CString m_strPassword;
  uint8_t m_byRememberPassword = 0;
  uint8_t m_byAutoLogin = 0;
  uint8_t m_byHideLogin = 0;
  LoginServerInfo m_server;
  uint8_t m_byProxyType = PROXY_NONE;
  ProxyInfo m_proxy;
  CGifCtrl* m_pAdvert = nullptr;
  CString m_strKeyboardText;
  CSoftKeyboardDlg m_keyboard;
  CString m_strDocument;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void DoDataExchange(CDataExchange* pDX) override;
  afx_msg void OnSelchangeAccount();
  afx_msg void OnClearAccount();
  afx_msg void OnNetSettings();
  afx_msg void OnApplyAccount();
  afx_msg void OnGetPassword();
  afx_msg void OnSoftKeyboard();
  afx_msg void OnDestroy();

 private:
  void SkinControls();
  void ApplySavedOptions();
  // The entry's password (only when it was saved with 记住密码) and options.
  CString LoadSavedAccount(int64_t accountId);
  void SaveAccountEntry(CXmlHelper& xml);
  static int FindExactAccount(HWND hCombo, const char* text);
  void ShowLoginAdvert();
  // The skin colour and texture of the dialog's account; of a loaded configuration.
  void ApplySkinColour();
  void ApplySkinColour(CConfig& config);
  void ErrorBox(const char* text);

  ILoginDlgHost* m_pHost = nullptr;
};
