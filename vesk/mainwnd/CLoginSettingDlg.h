// The server settings dialog (template 200, "服务器配置"): edits copies of the
// login dialog's server block, proxy type and proxy block.
#pragma once

#include <VeskAfx.h>

#include "LoginTypes.h"
#include "mainwnd_resource.h"

class CLoginSettingDlg : public CDialog {
  DECLARE_MESSAGE_MAP()
 public:
  enum { IDD = IDD_LOGIN_SETTING };
  explicit CLoginSettingDlg(CWnd* pParent = nullptr);

  bool SetServerInfo(const LoginServerInfo& server);
  bool SetProxyInfo(uint8_t proxyType, const ProxyInfo& proxy);
  void GetServerInfo(LoginServerInfo& server) const { server = m_server; }
  void GetProxyInfo(ProxyInfo& proxy) const { proxy = m_proxy; }
  uint8_t GetProxyType() const { return m_byProxyType; }

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  afx_msg void OnSelchangeProxyType();

 private:
  void UpdateProxyControls();

  LoginServerInfo m_server;
  uint8_t m_byProxyType = PROXY_NONE;
  ProxyInfo m_proxy;
};
