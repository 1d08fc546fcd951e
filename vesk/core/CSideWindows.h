// The windows beside the main panel: the map window, which docks to the
// panel's side, the friend tip card shown beside a friend item, and the skin
// colour pop-up. Owns all three; the panel's host and the reactions reach
// them through the controller. GUI thread only.
#pragma once

#include <windows.h>

#include <cstdint>

#include "CoreLinks.h"

class CColorDlg;
class CWnd;
class CPalvorEx;
class IMainPanelHost;
class CUserTipBar;

class CSideWindows {
 public:
  explicit CSideWindows(const tagCoreLinks& links) : m_links(links) {}
  ~CSideWindows();
  CSideWindows(const CSideWindows&) = delete;
  CSideWindows& operator=(const CSideWindows&) = delete;

  // The map window and the tip card, made once and kept hidden.
  void Create(IMainPanelHost* host);
  // The map window: shown (loaded, docked) or hidden; false without one.
  bool ToggleMapWnd();
  void UpdateMapOwnInfo();
  void MapShowUser(int64_t userId);
  void HideMapWnd();
  // Keeps the map window beside the main panel while its 跟随 box is set.
  void DockMapToMainPanel();
  void DockMainPanelToMap();
  // The skin colour pop-up (made on first use) at a screen point.
  void ShowColorDlg(int x, int y);
  // The friend tip window beside a friend-list item (show 0: hide it).
  void ShowUserTipBar(int64_t userId, const RECT* item, int show);

 private:
  CWnd* PanelWnd() const;

  const tagCoreLinks& m_links;
  CColorDlg* m_pColorDlg = nullptr;
  CPalvorEx* m_pMapWnd = nullptr;
  CUserTipBar* m_pTipBar = nullptr;
};
