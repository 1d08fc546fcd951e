// The appraisal dialog "好友评价" (template 4034): a pop-up around a view of
// the friend's appraisal page on the appraisal web server, opened by the
// side panel's information page. Created once per side panel; closing only
// hides it.
#pragma once

#include <VeskAfx.h>

#include <cstdint>
#include <string>

#include "IHtmlCtrlWndSink.h"
#include "TolvanApi.h"
#include "../res/tolvan_resource.h"

class CHtmlCtrlWnd;

class TOLVAN_API CFriendWordsDlg : public CDialog, public IHtmlCtrlWndSink {
  DECLARE_DYNAMIC(CFriendWordsDlg)
  DECLARE_MESSAGE_MAP()
 public:
  enum { IDD = IDD_APPRAISAL };
  explicit CFriendWordsDlg(CWnd* pParent = nullptr) : CDialog(IDD, pParent) {}
  ~CFriendWordsDlg() override;

  void SetPeerId(int64_t peer) { m_i64PeerId = peer; }
  BOOL Create(UINT nIDTemplate, CWnd* pParentWnd) override;
  // The address the view was sent to ("" when the own data was missing).
  const std::string& GetAddress() const { return m_strAddress; }
  CHtmlCtrlWnd* GetView() const { return m_pView; }

  // IHtmlCtrlWndSink: a finished load is taken (the rest are not handled)
  bool OnNavigateComplete(HWND, bool) override { return true; }

 protected:
  BOOL OnInitDialog() override;
  void OnCancel() override { ShowWindow(SW_HIDE); }
  void OnOK() override {}

 private:
  int64_t m_i64PeerId = 0;
  CHtmlCtrlWnd* m_pView = nullptr;
  std::string m_strAddress;
};
