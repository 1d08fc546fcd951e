#include "CFriendWordsDlg.h"

#include <ctime>

#include "CHtmlCtrl.h"
#include "CHtmlCtrlWnd.h"
#include "CUrlMsger.h"
#include "Dunmark.h"
#include "OrnalSkin.h"
#include "TolvanFolders.h"
#include "TolvanGlobals.h"

IMPLEMENT_DYNAMIC(CFriendWordsDlg, CDialog)

BEGIN_MESSAGE_MAP(CFriendWordsDlg, CDialog)
END_MESSAGE_MAP()

CFriendWordsDlg::~CFriendWordsDlg() {
  if (m_pView) {
    if (m_pView->GetSafeHwnd()) m_pView->DestroyWindow();
    delete m_pView;
    m_pView = nullptr;
  }
}

BOOL CFriendWordsDlg::Create(UINT nIDTemplate, CWnd* pParentWnd) {
  CAfxResourceScope tolvan(TolvanModule());
  return CDialog::Create(nIDTemplate, pParentWnd);
}

// The appraisal server's page of the friend. The web-login key stays out of
// the address (addresses end up in histories, logs and Referer headers);
// the page is reached over https on the host of the settings.
BOOL CFriendWordsDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_pView = new CHtmlCtrlWnd(nullptr);
  m_pView->Create(CHtmlCtrlWnd::IDD, this);
  m_pView->SetHtmlCtrlSink(this);
  CCurrentUser* user = TolvanCurrentUser();
  CUserInfo* own = user ? user->GetUserInfo() : nullptr;
  if (own && own->GetUserPrimaryInfo()) {
    char query[160];
    snprintf(query, sizeof query, "/sel.aspx?g=%lld&s=%lld&a=%ld", static_cast<long long>(m_i64PeerId),
             static_cast<long long>(own->GetUserPrimaryInfo()->GetUserId()), static_cast<long>(time(nullptr)));
    m_strAddress = CUrlMsger::GetAppraiseLink() + query;
    m_pView->Navigate2Url(m_strAddress.c_str(), true);
  }
  m_pView->GetHtmlCtrl()->EnabledRightMenu(1);
  CRect rc;
  GetClientRect(&rc);
  m_pView->SetWindowPos(nullptr, 4, 4, rc.Width() - 4, rc.Height() - 8, SWP_NOZORDER | SWP_NOACTIVATE);
  dsSkinWindowEx(m_hWnd, 100, "tooldialog", 0);
  CenterWindow(CWnd::GetDesktopWindow());
  return TRUE;
}
