#include "CHtmlCtrlWnd.h"

#include "HestelModule.h"

BEGIN_MESSAGE_MAP(CHtmlCtrlWnd, CDialog)
  ON_WM_SIZE()
END_MESSAGE_MAP()

CHtmlCtrlWnd::CHtmlCtrlWnd(CWnd* pParent) : CDialog(IDD, pParent) {}

CHtmlCtrlWnd::~CHtmlCtrlWnd() {
  if (m_ctrl.m_hWnd) m_ctrl.DestroyWindow();
  if (m_hWnd) DestroyWindow();
}

BOOL CHtmlCtrlWnd::Create(UINT nIDTemplate, CWnd* pParentWnd) {
  // The template is Hestel's own whatever resource module the caller set.
  CAfxResourceScope scope(hestel::ThisModule());
  (void)nIDTemplate;
  return CDialog::Create(IDD, pParentWnd);
}

BOOL CHtmlCtrlWnd::OnInitDialog() {
  CDialog::OnInitDialog();
  hestel::EnsureGdiplus();
  m_ctrl.CreateInView(this);
  return FALSE;  // the focus stays where the host puts it
}

BOOL CHtmlCtrlWnd::PreTranslateMessage(MSG*) {
  // Keys go on to the host window (its send keys), not to dialog navigation
  // of this inner dialog.
  return FALSE;
}

void CHtmlCtrlWnd::OnSize(UINT nType, int cx, int cy) {
  CDialog::OnSize(nType, cx, cy);
  if (m_ctrl.m_hWnd) m_ctrl.MoveWindow(0, 0, cx, cy);
}

bool CHtmlCtrlWnd::Navigate2Url(const char* pszUrl, bool bWebPage) {
  (void)bWebPage;  // the address itself says what it is
  return m_ctrl.Navigate(pszUrl);
}

void CHtmlCtrlWnd::OnReflash(int nMode) {
  (void)nMode;
  m_ctrl.Reload();
}

void CHtmlCtrlWnd::SetEffect(int nBorder, int nMarginX, int nMarginY, int nReserved) {
  (void)nReserved;
  m_ctrl.SetFrame(nBorder, nMarginX, nMarginY);
}
