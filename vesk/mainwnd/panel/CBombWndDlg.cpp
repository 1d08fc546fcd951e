/*
 * Shows a timed pop-up in the screen's lower right. SetBombInfo must run before the dialog is
 * created, because OnInitDialog uses its kind, size and text to choose either a web address or the
 * local BombWnd.html page. The HTML view calls back OnNavigateComplete, which writes the text into
 * the local page. Closing, or the five-minute timer, only posts WM_BOMBWND_CLOSED to the owner and
 * leaves the window's destruction to it.
 */
#include "CBombWndDlg.h"

#include "CHtmlCtrl.h"
#include "CHtmlCtrlWnd.h"
#include "OrnalSkin.h"
#include "PanelBehaviour.h"
#include "ProgramFolder.h"

namespace {

const UINT_PTR kCloseTimer = 1;
const UINT kFiveMinutes = 300000;

}  // namespace

CBombWndDlg::~CBombWndDlg() {
  delete m_pView;
  m_pView = nullptr;
}

void CBombWndDlg::SetBombInfo(uint8_t kind, int16_t height, int16_t width, const CString& text, CWnd* owner) {
  m_byKind = kind;
  // Sizes from the server stay within the screen's reach.
  m_nHeight = height > 40 && height < 2000 ? height : 200;
  m_nWidth = width > 40 && width < 2000 ? width : 300;
  m_strText = text;
  m_pOwner = owner;
}

BOOL CBombWndDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_pView = new CHtmlCtrlWnd;
  bool made = m_pView->Create(3005, this) != FALSE;
  if (made) m_pView->SetHtmlCtrlSink(this);
  if (m_byKind) {
    SetWindowText("Vesk\xD0\xC2\xCE\xC5\xBF\xEC\xD1\xB6");  // Vesk新闻快讯
    // Only a web address is shown; anything else gets an empty page.
    std::string url = static_cast<const char*>(m_strText);
    // A text shorter than the prefix just compares unequal, so it falls to about:blank.
    bool web = url.compare(0, 7, "http://") == 0 || url.compare(0, 8, "https://") == 0;
    m_strAddress = web ? url : "about:blank";
    if (made) m_pView->Navigate2Url(m_strAddress.c_str(), true);
  } else {
    SetWindowText("Vesk\xCF\xB5\xCD\xB3\xCF\xFB\xCF\xA2");  // Vesk系统消息
    m_strAddress = "file:///" + panel::ProgramFolder() + "\\CSS\\BombWnd.html";
    // The local path becomes a file URL with forward slashes throughout.
    for (char& c : m_strAddress)
      if (c == '\\') c = '/';
    if (made) m_pView->Navigate2Url(m_strAddress.c_str(), false);
  }
  dsSkinWindowEx(m_hWnd, SKIN_KIND_DIALOG, nullptr, 0);
  int x = ::GetSystemMetrics(SM_CXFULLSCREEN) - m_nWidth - 3;
  int y = ::GetSystemMetrics(SM_CYFULLSCREEN) - m_nHeight - 5;
  SetWindowPos(nullptr, x, y, m_nWidth + 2, m_nHeight + 32, SWP_NOZORDER | SWP_NOACTIVATE);
  ShowWindow(SW_SHOWNOACTIVATE);
  SetTimer(kCloseTimer, kFiveMinutes, nullptr);
  CRect client;
  GetClientRect(&client);
  LayoutView(client.Width(), client.Height());
  return TRUE;
}

void CBombWndDlg::LayoutView(int cx, int cy) {
  if (m_pView && m_pView->GetSafeHwnd())
    m_pView->SetWindowPos(nullptr, 1, 1, cx - 2, cy - 2, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

bool CBombWndDlg::OnNavigateComplete(HWND, bool ok) {
  // The message is plain text in the page.
  if (m_byKind == 0 && ok && m_pView) m_pView->GetHtmlCtrl()->AddTipString(4, m_strText, RGB(255, 255, 255));
  return true;
}

void CBombWndDlg::OnCancel() {
  if (m_pOwner && m_pOwner->GetSafeHwnd()) m_pOwner->PostMessage(WM_BOMBWND_CLOSED, reinterpret_cast<WPARAM>(this), 0);
}

LRESULT CBombWndDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_TIMER && wParam == kCloseTimer) {
    // The timer is killed before OnCancel, so each timer sends the owner only one close message.
    KillTimer(kCloseTimer);
    OnCancel();
  }
  if (message == WM_SIZE) {
    LRESULT result = CDialog::WindowProc(message, wParam, lParam);
    // Layout runs after the base handling, using the new client size from lParam.
    LayoutView(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
    return result;
  }
  return CDialog::WindowProc(message, wParam, lParam);
}
