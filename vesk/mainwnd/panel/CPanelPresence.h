// The own presence on the main panel: shown on the face, the tray icon and
// the status button (the friend list page's icon and name kinds follow the
// style settings with it), and chosen from the status menu or the tray. A
// presence chosen while off-line logs in first and goes out once the login
// is done. The status and face menus' other commands open their dialogs
// through the host. GUI thread only.
#pragma once

#include <VeskAfx.h>

#include <cstdint>

class CPesionalFace;
class CTrayNotifier;
class CUserListDlg;
class CUserPrimaryInfo;
class IMainPanelHost;

// Puts the check mark of a menu's five presence items (firstItem and the four
// after it, in the order of PresenceMenuPlace) on the presence shown.
void MarkPresenceMenu(CMenu* popup, UINT firstItem, uint8_t presence);

class CPanelPresence {
 public:
  explicit CPanelPresence(IMainPanelHost* host) : m_pHost(host) {}

  // The panel and what shows the presence (kept, not owned; null until made
  // and once gone); nickname: the label the status button follows.
  void Attach(CWnd* panel, CPesionalFace* face, CTrayNotifier* tray, CUserListDlg* userList, HWND nickname);
  void LoadMenu();

  // Shows a presence (0 off-line, 1 invisible, 2 on line, 3 away, 4 busy).
  void Show(uint8_t status);
  // The user chose a presence while on line: it is sent, kept and shown.
  void Change(uint8_t status);
  // The login is done: a presence chosen before it is sent and kept.
  // False when one waits and there is no core to send it through.
  bool SendPending(CUserPrimaryInfo& own);
  // The status menu under the status button.
  void PopUpMenu();
  // A command of the status or the face menu.
  void OnCommand(UINT id);

  bool IsOffline() const { return m_bOffline; }
  // The status menu's pop-up, for tests.
  CMenu* GetStatusPopup() const { return m_statusMenu.GetSubMenu(0); }
  // Whether the login under way was started from the status menu.
  bool IsPending() const { return m_bPending; }

 private:
  IMainPanelHost* m_pHost = nullptr;
  CWnd* m_pPanel = nullptr;
  CPesionalFace* m_pFace = nullptr;
  CTrayNotifier* m_pTray = nullptr;
  CUserListDlg* m_pUserList = nullptr;
  HWND m_hNickname = nullptr;
  CMenu m_statusMenu;
  bool m_bOffline = true;
  bool m_bPending = false;
  uint8_t m_byPending = 0;
};
