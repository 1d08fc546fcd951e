/*
 * Keeps the own presence the same on the face, the tray icon, the status menu's check mark and the
 * status button, and routes the status and face menus' commands. Attach must come before the
 * display calls, which skip any part not yet attached. A presence picked while off-line starts a
 * login and waits in m_byPending until SendPending, called once the login is done, sends it; a
 * presence picked on line goes out at once through Change.
 */
#include "CPanelPresence.h"

#include "CCurrentUser.h"
#include "CPesionalFace.h"
#include "CTrayNotifier.h"
#include "CUserListDlg.h"
#include "CoreGlobals.h"
#include "IMainPanelHost.h"
#include "ISystemFacade.h"
#include "OrnalSkin.h"
#include "PanelRules.h"
#include "res/PanelResource.h"

void MarkPresenceMenu(CMenu* popup, UINT firstItem, uint8_t presence) {
  // Checks the item at PresenceMenuPlace's index and unchecks the other four; a place outside 0 to
  // 4 leaves all five unchecked.
  if (!popup) return;
  const int place = panel::PresenceMenuPlace(presence);
  for (int i = 0; i < 5; ++i)
    popup->CheckMenuItem(firstItem + UINT(i), MF_BYCOMMAND | (i == place ? MF_CHECKED : MF_UNCHECKED));
}

void CPanelPresence::Attach(CWnd* panel, CPesionalFace* face, CTrayNotifier* tray, CUserListDlg* userList,
                            HWND nickname) {
  m_pPanel = panel;
  m_pFace = face;
  m_pTray = tray;
  m_pUserList = userList;
  m_hNickname = nickname;
}

void CPanelPresence::LoadMenu() { m_statusMenu.LoadMenu(IDR_STATUS_MENU); }

void CPanelPresence::Show(uint8_t status) {
  // Only 0 and 1 to 4 change the off-line flag; any other value leaves it as it was.
  if (status == 0) m_bOffline = true;
  if (status >= 1 && status <= 4) m_bOffline = false;
  if (m_pFace) m_pFace->SetFaceStatus(status);
  if (m_pTray) m_pTray->SetStatusIcon(status);
  MarkPresenceMenu(m_statusMenu.GetSubMenu(0), ID_STATUS_ONLINE, status);
  if (m_pPanel) m_pPanel->SetDlgItemText(IDC_STATUS_BUTTON, panel::PresenceName(status));
  CCurrentUser* user = GetCurrentUser();
  if (!user || !user->GetConfig() || !m_pUserList || !m_pPanel) return;
  CStyleConfig* style = user->GetConfig()->get_moStyleCfg();
  // Large pictures give icon kind 1 and remark names give name kind 0, on each tree called below.
  int icon = style->get_mbLargeImage() ? 1 : 0;
  m_pUserList->GetFriendTree()->SetIconType(icon);
  m_pUserList->GetGroupTree()->SetIconType(icon);
  m_pUserList->GetRecentTree()->SetIconType(icon);
  int name = style->get_mbRemarkName() ? 0 : 1;
  m_pUserList->GetFriendTree()->SetNameType(name);
  m_pUserList->GetRecentTree()->SetNameType(name);
  HWND wnd = m_pPanel->GetSafeHwnd();
  // The nickname label's screen rectangle is mapped to panel client coordinates as two points, so
  // the status button goes right after its right edge, level with its top.
  RECT nick;
  ::GetWindowRect(m_hNickname, &nick);
  ::MapWindowPoints(nullptr, wnd, reinterpret_cast<POINT*>(&nick), 2);
  ::SetWindowPos(::GetDlgItem(wnd, IDC_STATUS_BUTTON), nullptr, nick.right, nick.top, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CPanelPresence::Change(uint8_t status) {
  CCurrentUser* user = GetCurrentUser();
  CUserPrimaryInfo* own = user && user->GetUserInfo() ? user->GetUserInfo()->GetUserPrimaryInfo() : nullptr;
  ISystemMain* system = m_pHost ? m_pHost->GetSystemMain() : nullptr;
  if (!own || !system) return;
  // The core gets the new status together with the previous one, so the own data is updated only
  // after this call.
  system->SetStatus(status, own->GetStatus());
  own->SetStatus(status);
  Show(status);
}

bool CPanelPresence::SendPending(CUserPrimaryInfo& own) {
  if (!m_bPending) return true;
  ISystemMain* system = m_pHost ? m_pHost->GetSystemMain() : nullptr;
  if (!system) return false;
  // The presence chosen while off-line goes out once, after the login.
  system->SetStatus(m_byPending, own.GetStatus());
  own.SetStatus(m_byPending);
  m_bPending = false;
  return true;
}

void CPanelPresence::PopUpMenu() {
  if (!m_pPanel) return;
  HWND wnd = m_pPanel->GetSafeHwnd();
  RECT rc;
  ::GetWindowRect(::GetDlgItem(wnd, IDC_STATUS_BUTTON), &rc);
  CMenu* popup = m_statusMenu.GetSubMenu(0);
  // The menu drops 2 pixels below the status button's bottom left corner, in screen coordinates.
  if (popup) dsSkinTrackPopupMenu(popup->m_hMenu, 2, rc.left, rc.bottom + 2, wnd, nullptr);
}

void CPanelPresence::OnCommand(UINT id) {
  IMainPanelHost* host = m_pHost;
  uint8_t presence = 0;
  switch (id) {
    case ID_STATUS_ONLINE: presence = 2; break;
    case ID_STATUS_AWAY: presence = 3; break;
    case ID_STATUS_BUSY: presence = 4; break;
    case ID_STATUS_INVISIBLE: presence = 1; break;
    case ID_STATUS_OFFLINE:
      // Logs off only when on line; either way a presence waiting for a login is dropped.
      if (!m_bOffline && host) host->LogOff();
      m_bPending = false;
      m_byPending = 0;
      return;
    case ID_STATUS_SYSSET: case ID_FACE_SYSSET:
      if (host) host->ShowSetSysInfoDlg();
      return;
    case ID_STATUS_MYINFO: case ID_FACE_MYINFO:
      if (host) host->ShowSetPersonalInfoDlg();
      return;
    case ID_FACE_CHANGE:
      if (host) host->ShowSetPerFace();
      return;
    default:
      return;
  }
  // Off-line: log in and keep the choice for SendPending; on line: send it now.
  if (m_bOffline) {
    if (host) host->SendLogin(1);
    m_bPending = true;
    m_byPending = presence;
  } else {
    Change(presence);
  }
}
