#include "CSysTipDlg.h"

#include <algorithm>

#include "OrnalSkin.h"
#include "PanelRules.h"
#include "res/PanelResource.h"

namespace {
const UINT_PTR kWatchTimer = 1, kSlideInTimer = 2, kSlideOutTimer = 3;
const UINT kStepMs = 20;
const int kStep = 5;
const int kShownSeconds = 5;
}  // namespace

BEGIN_MESSAGE_MAP(CSysTipDlg, CDialog)
  ON_WM_TIMER()
  ON_STN_CLICKED(IDC_SYS_TIP_TEXT, OnTextClicked)
END_MESSAGE_MAP()

CSysTipDlg::CSysTipDlg() : CDialog(IDD_SYS_TIP) {}

BOOL CSysTipDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  dsSkinWindowEx(m_hWnd, SKIN_KIND_DIALOG, "nomaxdialog", 0);
  dsSkinWindowEx(::GetDlgItem(m_hWnd, IDC_SYS_TIP_TEXT), SKIN_KIND_STATIC, "linkstatic", 0);
  RECT client;
  GetClientRect(&client);
  m_nHiddenY = ::GetSystemMetrics(SM_CYFULLSCREEN) + 100;
  m_nX = ::GetSystemMetrics(SM_CXFULLSCREEN) - client.right;
  m_nShownY = ::GetSystemMetrics(SM_CYFULLSCREEN) - client.bottom;
  // A work area reported beyond the screen's edges (as under some displays)
  // would leave part of the pop-up off the screen: it stays within.
  RECT window;
  GetWindowRect(&window);
  m_nX = std::min<int>(m_nX, ::GetSystemMetrics(SM_CXSCREEN) - (window.right - window.left));
  m_nRestY = std::min<int>(m_nShownY + 28, ::GetSystemMetrics(SM_CYSCREEN) - (window.bottom - window.top));
  MoveTo(m_nHiddenY);
  SetTimer(kWatchTimer, kStepMs, nullptr);
  return TRUE;
}

CString CSysTipDlg::GetNoticeText() const {
  CString text;
  GetDlgItemText(IDC_SYS_TIP_TEXT, text);
  return text;
}

void CSysTipDlg::ShowNotice(uint16_t type, const NoticeInfo& info) {
  std::string text = panel::NoticeText(type, info.UserId, info.GroupId, static_cast<const char*>(info.Name),
                                       static_cast<const char*>(info.Name2), static_cast<const char*>(info.Text));
  SetDlgItemText(IDC_SYS_TIP_TEXT, text.c_str());
  m_bShowing = true;
  m_i64ShownAt = time(nullptr);
  ShowWindow(SW_SHOWNOACTIVATE);
  // One that comes while the last slides out comes back up: the slide-out's
  // next step would end the slide-in.
  KillTimer(kSlideOutTimer);
  m_bLeaving = false;
  m_bArriving = true;
  SetTimer(kSlideInTimer, kStepMs, nullptr);
}

// Once: setting the timer again on every watch would put its first step off
// each time, and the pop-up stayed for good.
void CSysTipDlg::StartSlidingOut() {
  m_bHover = false;
  if (m_bLeaving) return;
  m_bLeaving = true;
  SetTimer(kSlideOutTimer, kStepMs, nullptr);
}

int CSysTipDlg::Top() const {
  RECT rc;
  GetWindowRect(&rc);
  return rc.top;
}

void CSysTipDlg::MoveTo(int y) {
  ::SetWindowPos(m_hWnd, HWND_TOPMOST, m_nX, y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
}

void CSysTipDlg::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent == kWatchTimer && m_bShowing) {
    POINT cursor;
    RECT rc;
    ::GetCursorPos(&cursor);
    GetWindowRect(&rc);
    if (::PtInRect(&rc, cursor)) {
      m_bHover = true;
      m_i64ShownAt = time(nullptr);
    } else if (m_bArriving) {
      // Its five seconds count from when it comes to rest: a machine slow
      // enough to take them for the slide-in would otherwise send it down
      // before it was ever seen.
    } else if (m_bHover) {
      StartSlidingOut();
    }
    if (!m_bArriving && time(nullptr) - m_i64ShownAt >= kShownSeconds) StartSlidingOut();
  } else if (nIDEvent == kSlideInTimer) {
    KillTimer(kSlideOutTimer);
    if (Top() > m_nRestY) {
      MoveTo(Top() - kStep);
    } else {
      KillTimer(kSlideInTimer);
      MoveTo(m_nRestY);
      m_bArriving = false;
      m_i64ShownAt = time(nullptr);
    }
  } else if (nIDEvent == kSlideOutTimer) {
    KillTimer(kSlideInTimer);
    if (Top() < m_nHiddenY) {
      MoveTo(Top() + kStep);
    } else {
      MoveTo(m_nHiddenY);
      m_bShowing = false;
      m_bLeaving = false;
      ShowWindow(SW_HIDE);
      KillTimer(kSlideOutTimer);
    }
  }
}

void CSysTipDlg::OnTextClicked() {
  if (m_pSink && m_pSink->OnPopupClicked()) return;
  HideNow();
}

void CSysTipDlg::HideNow() {
  KillTimer(kSlideInTimer);
  m_bArriving = false;
  MoveTo(m_nHiddenY);
}

void CSysTipDlg::OnCancel() {
  HideNow();
  m_bShowing = false;
}
