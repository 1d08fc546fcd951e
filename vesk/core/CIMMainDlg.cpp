#include "CIMMainDlg.h"

#include "CCoreBridge.h"
#include "MainWndEnv.h"

BEGIN_MESSAGE_MAP(CIMMainDlg, CDialog)
  ON_WM_TIMER()
  ON_WM_SHOWWINDOW()
  ON_WM_WINDOWPOSCHANGING()
END_MESSAGE_MAP()

CIMMainDlg::CIMMainDlg(CCoreBridge* controller, CWnd* pParent) : CDialog(IDD, pParent), m_pController(controller) {
  m_hIcon = AfxGetApp() ? AfxGetApp()->LoadIcon(IDI_IMMAIN) : nullptr;
}

void CIMMainDlg::SetMsgQueue(IMsgQueueCtrl* queue, ISystemMain* systemMain) {
  m_pMsgQueue = queue;
  m_pSystemMain = systemMain;
}

void CIMMainDlg::EnableLoginTimer(bool on) {
  if (on) SetTimer(LOGIN_TIMER, mainwnd::LoginRepeatMs(LOGIN_TIMER_MS));
  else KillTimer(LOGIN_TIMER);
}

BOOL CIMMainDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  SetIcon(m_hIcon, TRUE);
  SetIcon(m_hIcon, FALSE);

  // No task-bar button, out of sight; done before the login dialog runs so the
  // window is never seen on the screen while the user logs in.
  ModifyStyleEx(WS_EX_APPWINDOW, WS_EX_TOOLWINDOW);
  ShowWindow(SW_HIDE);
  SetWindowPos(nullptr, -1000, -1000, 0, 0, SWP_NOZORDER);

  CCoreBridge* bridge = m_pController;
  if (m_pMsgQueue) {
    m_pMsgQueue->SetHwnd(m_hWnd);
    if (bridge) m_pMsgQueue->SetUserEventSink(bridge->GetUserEventSink());
  }
  if (bridge) {
    bridge->CreateMainWindows();
    bridge->CreateChatManager();
    bridge->CreateSettingManager();
    bridge->CreateRequestManager();
    bridge->CreateDownloadManager();
    bridge->RunLoginDlg();
  }
  // The login ran inside this message and left the panel active: focusing
  // this hidden window's first control would take the activation from it.
  return FALSE;
}

LRESULT CIMMainDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CORE_NOTICE) {
    if (m_pMsgQueue) m_pMsgQueue->DealMsg();
    return 0;
  }
  return CDialog::WindowProc(message, wParam, lParam);
}

void CIMMainDlg::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent == LOGIN_TIMER && m_pController) m_pController->SendLogin(0);
  CDialog::OnTimer(nIDEvent);
}

void CIMMainDlg::OnShowWindow(BOOL bShow, UINT nStatus) { CDialog::OnShowWindow(bShow, nStatus); }

// The modal loop shows its dialog once the queue is idle; this one stays out
// of sight, and never takes the activation from the panel the user sees.
void CIMMainDlg::OnWindowPosChanging(WINDOWPOS* lpwndpos) {
  lpwndpos->flags &= ~SWP_SHOWWINDOW;
  lpwndpos->flags |= SWP_NOACTIVATE;
  CDialog::OnWindowPosChanging(lpwndpos);
}
