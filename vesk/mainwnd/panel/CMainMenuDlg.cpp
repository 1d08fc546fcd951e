/*
 * Runs the main menu and its two sub-menus. Each label is a CMenuStatic that tracks the mouse and
 * reports hover, leave and click to its window. The window maps the label back to its table entry
 * and hands that entry's code to the owner. CMainMenuDlg creates both sub-menu windows in
 * OnInitDialog, places one beside its label on hover, and hides them on other hovers, on mouse
 * moves and on loss of activation. Sub-menus close the whole menu by posting WM_ACTIVATE with
 * WA_INACTIVE to it. SetOwner may come before or after OnInitDialog, since both pass the owner on.
 */
#include "CMainMenuDlg.h"

#include "OrnalSkin.h"

namespace {

const COLORREF kHotText = RGB(255, 255, 255);
const COLORREF kHotBack = RGB(0x0B, 0x6F, 0xDE);

// Codes the service sub-menu gives, one per label in dialog order. The count passed in its
// constructor must match this table.
const CMainMenuSubDlg::tagEntry kServiceEntries[] = {
    {IDC_MENU_REGISTER, 200, "static_reg_accounts"},
    {IDC_MENU_PASSPROTECT, 201, "static_pass_save"},
    {IDC_MENU_GETPASSWORD, 202, "static_get_pass"},
    {IDC_MENU_SUGGEST, 204, "static_sugest"},
};
const CMainMenuSubDlg::tagEntry kHelpEntries[] = {
    {IDC_MENU_HELPFILE, 100, "static_sub"},
    {IDC_MENU_ABOUT, 102, "static_sub"},
};

// Main menu rows, read by index. Rows 0 and 5 open the sub-menus, and OnMenuHover finds them by
// those positions.
struct tagMainEntry {
  int id;
  uint8_t code;  // 0: opens a sub-menu
  const char* skin;
};
const tagMainEntry kMainEntries[] = {
    {IDC_MENU_SERVICE, 0, "static_server_center"}, {IDC_MENU_PERSONAL, 11, "static_my_setting"},
    {IDC_MENU_SYSTEM, 12, "static_sys_setting"},    {IDC_MENU_MESSAGES, 13, "static_msg_manager"},
    {IDC_MENU_HOMEPAGE, 14, "static_home_page"},    {IDC_MENU_HELP, 0, "static_help_center"},
};

// Requests one WM_MOUSEHOVER and one WM_MOUSELEAVE. Tracking ends after the leave, so callers keep
// a flag and ask again on the next mouse move.
void TrackMouse(HWND window) {
  TRACKMOUSEEVENT track = {};
  track.cbSize = sizeof track;
  track.dwFlags = TME_HOVER | TME_LEAVE;
  track.hwndTrack = window;
  track.dwHoverTime = HOVER_DEFAULT;
  ::TrackMouseEvent(&track);
}

// Hot labels are drawn highlighted; others keep the dialog's look.
LRESULT LabelColour(HWND label, HDC dc, bool hot) {
  // One brush is made on first use and kept. Returning it from WM_CTLCOLORSTATIC makes the dialog
  // paint the label background with it, while a reply of 0 sends the caller on to default
  // handling.
  static HBRUSH hotBrush = ::CreateSolidBrush(kHotBack);
  if (!hot) return 0;
  ::SetTextColor(dc, kHotText);
  ::SetBkColor(dc, kHotBack);
  (void)label;
  return reinterpret_cast<LRESULT>(hotBrush);
}

}  // namespace

// ---- CMenuStatic ----

LRESULT CMenuStatic::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NCHITTEST:
      return HTCLIENT;  // statics are transparent to the mouse otherwise
    case WM_MOUSEMOVE:
      // The first move after a leave starts tracking and repaints. The label then turns hot,
      // because the parent's WM_CTLCOLORSTATIC reads IsHot.
      if (!m_bTracking) {
        m_bTracking = true;
        TrackMouse(m_hWnd);
        Invalidate();
      }
      break;
    case WM_MOUSEHOVER:
      if (m_pSink) m_pSink->OnMenuHover(m_hWnd);
      return 0;
    case WM_MOUSELEAVE:
      // Clearing the flag before repainting draws the label in its normal colours again.
      m_bTracking = false;
      Invalidate();
      if (m_pSink) m_pSink->OnMenuLeave(m_hWnd);
      return 0;
    case WM_LBUTTONDOWN:
      if (m_pSink) m_pSink->OnMenuClick(m_hWnd);
      break;
    default:
      break;
  }
  return CStatic::WindowProc(message, wParam, lParam);
}

// ---- sub-menus ----

CMainMenuSubDlg::CMainMenuSubDlg(UINT idd, const tagEntry* entries, int count, CWnd* parent)
    : CDialog(idd, parent), m_pEntries(entries), m_nCount(count) {}

BOOL CMainMenuSubDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  dsSkinWindowEx(m_hWnd, SKIN_KIND_DIALOG, "sub_menu_dlg", 0);
  // Only four labels exist, so a longer table is cut off at four.
  for (int i = 0; i < m_nCount && i < 4; ++i) {
    m_labels[i].SubclassDlgItem(m_pEntries[i].id, this);
    m_labels[i].SetSink(this);
    dsSkinWindowEx(m_labels[i].m_hWnd, SKIN_KIND_STATIC, m_pEntries[i].skin, 0);
  }
  return TRUE;
}

CMainMenuServerCenterDlg::CMainMenuServerCenterDlg(CWnd* parent)
    : CMainMenuSubDlg(IDD_MENU_SERVICE, kServiceEntries, 4, parent) {}

CMainMenuHelpCenter::CMainMenuHelpCenter(CWnd* parent) : CMainMenuSubDlg(IDD_MENU_HELP, kHelpEntries, 2, parent) {}

void CMainMenuSubDlg::OnMenuClick(HWND label) {
  if (!m_pOwner) return;
  // Only the clicked label's code is sent. A handle not among the labels sends nothing but still
  // closes the menu.
  for (int i = 0; i < m_nCount; ++i) {
    if (m_labels[i].m_hWnd != label) continue;
    m_pOwner->OnMainMenuCommand(m_pEntries[i].code);
    break;
  }
  CWnd* menu = GetParent();
  // wParam 0 is WA_INACTIVE. The main menu takes it as a loss of activation and hides everything
  // if the cursor is outside it.
  if (menu) menu->PostMessage(WM_ACTIVATE, 0, 0);
}

LRESULT CMainMenuSubDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_MOUSEMOVE:
      if (!m_bTracking) {
        m_bTracking = true;
        TrackMouse(m_hWnd);
      }
      break;
    case WM_MOUSEHOVER:
      return 0;
    // Moving onto a child label also ends the window's tracking, so the cursor position decides
    // whether the mouse really left.
    case WM_MOUSELEAVE: {
      m_bTracking = false;
      POINT pt;
      RECT rc;
      ::GetCursorPos(&pt);
      ::GetWindowRect(m_hWnd, &rc);
      CWnd* menu = GetParent();
      if (!::PtInRect(&rc, pt) && menu) menu->PostMessage(WM_ACTIVATE, 0, 0);
      return 0;
    }
    case WM_CTLCOLORSTATIC:
      for (int i = 0; i < m_nCount; ++i)
        if (m_labels[i].m_hWnd == reinterpret_cast<HWND>(lParam) && m_labels[i].IsHot())
          return LabelColour(m_labels[i].m_hWnd, reinterpret_cast<HDC>(wParam), true);
      break;
    default:
      break;
  }
  return CDialog::WindowProc(message, wParam, lParam);
}

// ---- the main menu ----

CMainMenuDlg::CMainMenuDlg(CWnd* parent) : CDialog(IDD_MAIN_MENU, parent) {}

CMainMenuDlg::~CMainMenuDlg() {
  // Each sub-menu window is destroyed before its object is deleted; either pointer is null if
  // OnInitDialog never ran.
  for (CMainMenuSubDlg* menu : {static_cast<CMainMenuSubDlg*>(m_pService), static_cast<CMainMenuSubDlg*>(m_pHelp)}) {
    if (menu && menu->GetSafeHwnd()) menu->DestroyWindow();
    delete menu;
  }
  m_pService = nullptr;
  m_pHelp = nullptr;
}

void CMainMenuDlg::SetOwner(IMainMenuOwner* owner) {
  m_pOwner = owner;
  if (m_pService) m_pService->SetOwner(owner);
  if (m_pHelp) m_pHelp->SetOwner(owner);
}

BOOL CMainMenuDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  dsSkinWindowEx(m_hWnd, SKIN_KIND_DIALOG, "menu_dlg", 0);
  // The six labels match kMainEntries by index, so the table order decides which label gives which
  // code.
  for (int i = 0; i < 6; ++i) {
    m_labels[i].SubclassDlgItem(kMainEntries[i].id, this);
    dsSkinWindowEx(m_labels[i].m_hWnd, SKIN_KIND_STATIC, kMainEntries[i].skin, 0);
  }
  dsSkinWindowEx(::GetDlgItem(m_hWnd, IDCANCEL), SKIN_KIND_BUTTON, "menu_bt_exit", 0);
  m_pService = new CMainMenuServerCenterDlg(this);
  m_pService->Create(IDD_MENU_SERVICE, this);
  m_pHelp = new CMainMenuHelpCenter(this);
  m_pHelp->Create(IDD_MENU_HELP, this);
  m_pService->SetOwner(m_pOwner);
  m_pHelp->SetOwner(m_pOwner);
  // Narrowed by 5 pixels; the height keeps the whole window (its frame included).
  CRect client, window;
  GetClientRect(&client);
  GetWindowRect(&window);
  SetWindowPos(nullptr, 0, 0, client.Width() - 5, window.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  for (CMenuStatic& label : m_labels) label.SetSink(this);
  return TRUE;
}

// The menu keeps its place in the z-order but is then made the foreground window. A click
// elsewhere then deactivates it, and WM_ACTIVATE closes it.
void CMainMenuDlg::ShowAt(int x, int y) {
  SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  ShowWindow(SW_SHOW);
  ::SetForegroundWindow(m_hWnd);
}

void CMainMenuDlg::HideAll() {
  if (m_pService) m_pService->ShowWindow(SW_HIDE);
  if (m_pHelp) m_pHelp->ShowWindow(SW_HIDE);
  ShowWindow(SW_HIDE);
}

bool CMainMenuDlg::CursorInside(HWND window) const {
  POINT pt;
  RECT rc;
  ::GetCursorPos(&pt);
  ::GetWindowRect(window, &rc);
  return ::PtInRect(&rc, pt) != FALSE;
}

void CMainMenuDlg::PlaceSubMenu(CDialog* menu, HWND label) {
  RECT rc;
  ::GetWindowRect(label, &rc);
  CRect client;
  menu->GetClientRect(&client);
  int x = rc.right;
  // The sub-menu opens right of the label unless it would pass the screen's right edge. For
  // example, on a 1024-pixel screen, a label ending at 900 and a 150-wide menu give 1050 > 1024,
  // so the menu opens at the label's left minus 150.
  if (::GetSystemMetrics(SM_CXSCREEN) < rc.right + client.Width()) x = rc.left - client.Width();
  menu->SetWindowPos(nullptr, x, rc.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  menu->ShowWindow(SW_SHOWNOACTIVATE);
}

// Hovering over one sub-menu label opens that sub-menu and hides the other; any other label hides
// both.
void CMainMenuDlg::OnMenuHover(HWND label) {
  if (label == m_labels[0].m_hWnd)
    PlaceSubMenu(m_pService, label);
  else if (m_pService)
    m_pService->ShowWindow(SW_HIDE);
  if (label == m_labels[5].m_hWnd)
    PlaceSubMenu(m_pHelp, label);
  else if (m_pHelp)
    m_pHelp->ShowWindow(SW_HIDE);
}

void CMainMenuDlg::OnMenuClick(HWND label) {
  if (!m_pOwner) return;
  for (int i = 0; i < 6; ++i)
    if (m_labels[i].m_hWnd == label && kMainEntries[i].code) m_pOwner->OnMainMenuCommand(kMainEntries[i].code);
  HideAll();
}

void CMainMenuDlg::OnCancel() {
  HideAll();
  // Passing 1 asks the owner to quit at once without asking the user.
  if (m_pOwner) m_pOwner->OnTrayExit(1);
}

BOOL CMainMenuDlg::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_ESCAPE) {
    HideAll();
    return TRUE;
  }
  return CDialog::PreTranslateMessage(pMsg);
}

LRESULT CMainMenuDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NCACTIVATE: {
      // While a sub-menu is visible, the message is answered without default handling, so the menu
      // is not hidden as a sub-menu takes the mouse.
      bool subMenuUp = (m_pService && m_pService->IsWindowVisible()) || (m_pHelp && m_pHelp->IsWindowVisible());
      if (subMenuUp) return TRUE;
      // Only a loss of activation closes the menu: its own activating show
      // must not.
      if (!wParam) ShowWindow(SW_HIDE);
      break;
    }
    case WM_ACTIVATE: {
      LRESULT result = CDialog::WindowProc(message, wParam, lParam);
      // A deactivation hides everything only when the cursor is outside the menu, so a move into a
      // sub-menu keeps it open.
      if (LOWORD(wParam) == WA_INACTIVE && !CursorInside(m_hWnd)) HideAll();
      return result;
    }
    // Moving over the menu itself, off any label, hides both sub-menus. It then posts a
    // deactivation check, which closes the menu only once the cursor has left it.
    case WM_MOUSEMOVE:
    case WM_NCMOUSEMOVE:
      if (m_pService) m_pService->ShowWindow(SW_HIDE);
      if (m_pHelp) m_pHelp->ShowWindow(SW_HIDE);
      PostMessage(WM_ACTIVATE, 0, 0);
      break;
    case WM_CTLCOLORSTATIC:
      for (CMenuStatic& label : m_labels)
        if (label.m_hWnd == reinterpret_cast<HWND>(lParam) && label.IsHot())
          return LabelColour(label.m_hWnd, reinterpret_cast<HDC>(wParam), true);
      break;
    default:
      break;
  }
  return CDialog::WindowProc(message, wParam, lParam);
}
