// The main panel's friend search box: the friends whose number, remark or
// nickname match the typed text, listed in the drop-down under the box.
// Down moves into the list; Enter picks the first hit. The panel learns of
// a pick by its WM_USER+250 (wParam the low 32 bits of the id, lParam 1 for
// Enter), as the drop-down tells it of a click. GUI thread only.
#pragma once

#include <VeskAfx.h>

#include <vector>

#include "CSearchDlg.h"

class CPanelFriendSearch {
 public:
  enum { WM_SELECT_USER = WM_USER + 250 };
  CPanelFriendSearch() = default;
  ~CPanelFriendSearch() { Destroy(); }
  CPanelFriendSearch(const CPanelFriendSearch&) = delete;
  CPanelFriendSearch& operator=(const CPanelFriendSearch&) = delete;

  // Makes the drop-down, owned by the panel, beside its box.
  void Create(CWnd* panel, int boxId);
  // The drop-down and the hits go.
  void Destroy();
  // The hits of the text among the current user's friends (none for no text).
  void SearchFriends(const char* text);
  // The box's text changed: the hits, shown under the box (hidden without any).
  void OnTextChanged();
  // Down and Enter in the box; true when the key was taken.
  bool PreTranslateMessage(const MSG* msg);
  void Hide();

  const std::vector<SearchResultEntry*>& GetResults() const { return m_results; }
  CSearchDlg* GetDropDown() const { return m_pDropDown; }

 private:
  void ClearResults();
  HWND Box() const;

  CWnd* m_pPanel = nullptr;
  int m_nBoxId = 0;
  CSearchDlg* m_pDropDown = nullptr;
  std::vector<SearchResultEntry*> m_results;
};
