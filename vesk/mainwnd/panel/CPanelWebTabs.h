// The main panel's web tab buttons: one per entry of the controller's tab
// rights, ids 3001 upward, with the entry's caption and picture; a button
// shows only for a user whose level reaches the entry's. Made again when the
// rights change. GUI thread only.
#pragma once

#include <VeskAfx.h>

#include <string>
#include <vector>

#include "CTabButton.h"

class CTabPurview;

class CPanelWebTabs {
 public:
  CPanelWebTabs() = default;
  ~CPanelWebTabs() { Destroy(); }
  CPanelWebTabs(const CPanelWebTabs&) = delete;
  CPanelWebTabs& operator=(const CPanelWebTabs&) = delete;

  // The buttons of the rights, hidden, on the panel; pictures from the
  // program folder's advert folder.
  void Build(CWnd* panel, const CTabPurview& rights, const std::string& programFolder);
  // Whether the buttons were made from rights like these.
  bool Matches(const CTabPurview& rights) const;
  // Each button whose entry's level is at most the user's gets show.
  void Show(const CTabPurview& rights, int userLevel, int show);
  void Destroy();

  const std::vector<CTabBtn*>& GetButtons() const { return m_buttons; }

 private:
  std::vector<CTabBtn*> m_buttons;
  std::vector<std::string> m_made;  // what each button was made from
};
