/*
 * Owns the map window, the tip card and the colour pop-up, each made with a non-throwing new. A
 * failed window creation deletes the object and leaves the pointer null, so later calls find none
 * and do nothing. The map's place is worked out from window rectangles: it docks beside the main
 * panel with the panel's top and height, and both windows move sideways when the map runs off the
 * screen.
 */
#include "CSideWindows.h"

#include <VeskAfx.h>

#include <algorithm>
#include <new>

#include "CColorDlg.h"
#include "CPalvorEx.h"
#include "CUserTipBar.h"
#include "IMainPanel.h"

namespace {

// Deletes one owned object and forgets it.
template <class T>
void DeleteOwned(T*& object) {
  delete object;
  object = nullptr;
}

// Both windows exist, the map follows, and neither is minimised or maximised.
bool CanDock(CPalvorEx* map, CWnd* panel) {
  if (!map || !map->GetSafeHwnd() || !panel || !panel->GetSafeHwnd() || !map->IsFixed()) return false;
  return !map->IsIconic() && !panel->IsIconic() && !map->IsZoomed() && !panel->IsZoomed();
}

}  // namespace

CSideWindows::~CSideWindows() {
  DeleteOwned(m_pColorDlg);
  DeleteOwned(m_pTipBar);
  DeleteOwned(m_pMapWnd);
}

CWnd* CSideWindows::PanelWnd() const { return m_links.pMainPanel ? m_links.pMainPanel->GetPanelWnd() : nullptr; }

void CSideWindows::Create(IMainPanelHost* host) {
  if (!m_pMapWnd) {
    m_pMapWnd = new (std::nothrow) CPalvorEx(host);
    if (m_pMapWnd && !m_pMapWnd->Create(CPalvorEx::IDD, nullptr)) DeleteOwned(m_pMapWnd);
  }
  if (!m_pTipBar) {
    m_pTipBar = new (std::nothrow) CUserTipBar(host);
    if (m_pTipBar && !m_pTipBar->Create(CUserTipBar::IDD, nullptr)) DeleteOwned(m_pTipBar);
  }
}

bool CSideWindows::ToggleMapWnd() {
  CWnd* panel = PanelWnd();
  if (!m_pMapWnd || !m_pMapWnd->GetSafeHwnd()) return false;
  if (m_pMapWnd->IsWindowVisible()) {
    m_pMapWnd->ShowWindow(SW_HIDE);
    return true;
  }
  m_pMapWnd->LoadMap();
  m_pMapWnd->ShowWindow(SW_SHOW);
  CRect rect;
  if (panel) panel->GetWindowRect(&rect);
  // The map docks on the side facing the screen's centre.
  m_pMapWnd->SetDockLeft(rect.left < ::GetSystemMetrics(SM_CXFULLSCREEN) / 2 ? 1 : 0);
  DockMapToMainPanel();
  // Where the map has no room beside the panel on the screen, both move
  // sideways into it, the panel docked to the map.
  CRect map;
  m_pMapWnd->GetWindowRect(&map);
  const int screen = ::GetSystemMetrics(SM_CXSCREEN);
  // A map at left -300 moves 300 to the right; one ending at 2100 on a 1920-wide screen moves 180
  // to the left; a map wider than the screen is not moved.
  const int shift = map.left < 0 ? -map.left : std::min(0, screen - static_cast<int>(map.right));
  if (shift && map.Width() <= screen) {
    m_pMapWnd->SetWindowPos(nullptr, map.left + shift, map.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    DockMainPanelToMap();
  }
  return true;
}

void CSideWindows::UpdateMapOwnInfo() {
  if (m_pMapWnd && m_pMapWnd->GetSafeHwnd()) m_pMapWnd->UpdateOwnInfo();
}

void CSideWindows::MapShowUser(int64_t userId) {
  if (m_pMapWnd && m_pMapWnd->GetSafeHwnd()) m_pMapWnd->ShowUser(userId);
}

void CSideWindows::HideMapWnd() {
  // Only a visible map that follows the panel is hidden here.
  if (m_pMapWnd && m_pMapWnd->GetSafeHwnd() && m_pMapWnd->IsWindowVisible() && m_pMapWnd->IsFixed())
    m_pMapWnd->ShowWindow(SW_HIDE);
}

void CSideWindows::DockMapToMainPanel() {
  CWnd* panel = PanelWnd();
  if (!CanDock(m_pMapWnd, panel) || !m_pMapWnd->IsWindowVisible()) return;
  CRect p, m;
  panel->GetWindowRect(&p);
  m_pMapWnd->GetWindowRect(&m);
  // A non-zero dock side puts the map at the panel's right edge, otherwise just left of it. A
  // panel from 100 to 400 with a 300-wide map gives x -200, which the sideways move in
  // ToggleMapWnd then brings back on screen.
  int x = m_pMapWnd->GetDockSide() ? p.right : p.left - m.Width();
  // The map keeps its own width but takes the panel's top and height.
  m_pMapWnd->SetWindowPos(nullptr, x, p.top, m.Width(), p.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
}

void CSideWindows::DockMainPanelToMap() {
  CWnd* panel = PanelWnd();
  if (!CanDock(m_pMapWnd, panel) || !m_pMapWnd->IsWindowVisible()) return;
  CRect p, m, client;
  panel->GetWindowRect(&p);
  panel->GetClientRect(&client);
  m_pMapWnd->GetWindowRect(&m);
  // The map docked on the panel's right: the panel goes left of the map.
  int x = m_pMapWnd->GetDockSide() ? m.left - p.Width() : m.right;
  // The panel keeps its own width but takes the map's top and height.
  panel->SetWindowPos(nullptr, x, m.top, p.Width(), m.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
}

void CSideWindows::ShowColorDlg(int x, int y) {
  CWnd* panel = PanelWnd();
  if (!panel) return;
  if (!m_pColorDlg) {
    m_pColorDlg = new (std::nothrow) CColorDlg(panel);
    if (!m_pColorDlg) return;
    // A failed creation deletes the dialog, so the next call tries again.
    if (!m_pColorDlg->Create(CColorDlg::IDD, panel)) {
      DeleteOwned(m_pColorDlg);
      return;
    }
  }
  m_pColorDlg->ShowAt(x, y);
}

void CSideWindows::ShowUserTipBar(int64_t userId, const RECT* item, int show) {
  if (!m_pTipBar || !m_pTipBar->GetSafeHwnd()) return;
  // Show 0, id 0 or no item rectangle starts the hide timer rather than hiding the card at once.
  if (!show || !userId || !item) {
    m_pTipBar->StartHideTimer();
    return;
  }
  CRect client;
  m_pTipBar->GetClientRect(&client);
  int x = item->left - client.Width();
  // The card goes left of the item by its client width, or to the item's right when that would
  // start off the screen's left: item left 150 and width 200 give -50, so x becomes the item's
  // right edge.
  if (x < 0) x = item->right;
  m_pTipBar->SetWindowPos(nullptr, x, item->top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  m_pTipBar->ShowUser(userId);
}
