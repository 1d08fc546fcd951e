/*
 * Searches the current user's friends as the search box text changes and shows the hits in a
 * drop-down owned by the panel. SearchFriends rebuilds m_results, heap entries owned by the
 * vector, and OnTextChanged copies them into the drop-down placed under the box.
 * PreTranslateMessage takes Down and Enter in the box. Create has to come first, because it binds
 * the panel and the box id that every other call looks up.
 */
#include "CPanelFriendSearch.h"

#include <cstdio>
#include <string>

#include "CCurrentUser.h"
#include "CoreGlobals.h"
#include "PanelBehaviour.h"
#include "res/PanelResource.h"

void CPanelFriendSearch::Create(CWnd* panel, int boxId) {
  m_pPanel = panel;
  m_nBoxId = boxId;
  // A second Create only binds the panel and the box again; the existing drop-down is kept.
  if (m_pDropDown) return;
  m_pDropDown = new CSearchDlg(panel);
  m_pDropDown->Create(IDD_SEARCH, panel);
}

void CPanelFriendSearch::Destroy() {
  ClearResults();
  // The drop-down window is destroyed before its object is deleted; an object whose window was
  // never created is just deleted.
  if (m_pDropDown && m_pDropDown->GetSafeHwnd()) m_pDropDown->DestroyWindow();
  delete m_pDropDown;
  m_pDropDown = nullptr;
}

HWND CPanelFriendSearch::Box() const {
  return m_pPanel ? ::GetDlgItem(m_pPanel->GetSafeHwnd(), m_nBoxId) : nullptr;
}

void CPanelFriendSearch::Hide() {
  if (m_pDropDown && m_pDropDown->IsInitialised() && m_pDropDown->IsWindowVisible()) m_pDropDown->ShowWindow(SW_HIDE);
}

void CPanelFriendSearch::ClearResults() {
  for (SearchResultEntry* entry : m_results) delete entry;
  m_results.clear();
}

void CPanelFriendSearch::SearchFriends(const char* text) {
  ClearResults();
  // Null or empty text leaves no hits.
  if (!text || !*text) return;
  CCurrentUser* user = GetCurrentUser();
  if (!user) return;
  std::string wanted = text;
  for (int i = 0; i < user->GetUserCount(); ++i) {
    CUser* u = user->GetUserByIndex(i);
    // Only users that are in a group and have friend data are searched; the id is matched as
    // decimal text, next to the remark name and the nickname.
    if (!u || !u->IsInUserGroup() || !u->GetFriendUser()) continue;
    CUserPrimaryInfo* p = u->GetFriendUser()->GetUserPrimaryInfo();
    char id[32];
    snprintf(id, sizeof id, "%lld", static_cast<long long>(p->GetUserId()));
    panel::SearchHit hit = panel::MatchFriend(wanted, id, p->GetLocalName(), p->GetNickName());
    if (hit == panel::SearchHit::None) continue;
    SearchResultEntry* entry = new SearchResultEntry;
    entry->userId = p->GetUserId();
    // The name shown depends on which field matched, as decided by panel::SearchShownName.
    entry->name = panel::SearchShownName(hit, p->GetLocalName(), p->GetNickName());
    entry->face = static_cast<int16_t>(p->GetFace());
    entry->customFace = p->GetCustomFace();
    entry->customFile = p->GetCustomFaceFile();
    m_results.push_back(entry);
  }
}

void CPanelFriendSearch::OnTextChanged() {
  HWND box = Box();
  char text[128] = {0};
  ::GetWindowTextA(box, text, sizeof text);
  SearchFriends(text);
  if (!m_pDropDown || !m_pDropDown->GetSafeHwnd()) return;
  m_pDropDown->Clear();
  // The list is emptied and hidden before each fill, so old hits never stay on show when the new
  // search finds none.
  m_pDropDown->ShowWindow(SW_HIDE);
  if (m_results.empty()) return;
  RECT rc;
  ::GetWindowRect(box, &rc);
  // The list is as wide as the box plus 30 pixels; a box from 100 to 250 gives 180. Its height
  // comes from the hit count through panel::SearchListHeight.
  m_pDropDown->SetWindowPos(nullptr, rc.left, rc.bottom, rc.right + 30 - rc.left,
                            panel::SearchListHeight(m_results.size()), SWP_NOZORDER | SWP_NOACTIVATE);
  for (const SearchResultEntry* entry : m_results) m_pDropDown->AddResult(*entry);
  m_pDropDown->FitTree();
  m_pDropDown->ShowWindow(SW_SHOWNOACTIVATE);
  ::SetFocus(box);
  // The focus may have raised the panel over the list it owns: the list
  // goes back on top.
  ::SetWindowPos(m_pDropDown->GetSafeHwnd(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

bool CPanelFriendSearch::PreTranslateMessage(const MSG* msg) {
  HWND box = Box();
  // Only key presses aimed at the box itself are looked at.
  if (!box || msg->hwnd != box || msg->message != WM_KEYDOWN) return false;
  bool dropped = m_pDropDown && m_pDropDown->IsInitialised() && m_pDropDown->IsWindowVisible();
  if (dropped && msg->wParam == VK_DOWN) {
    m_pDropDown->Activate();
    return true;
  }
  // Enter in the box opens the chat with the first hit.
  if (msg->wParam == VK_RETURN && !m_results.empty()) {
    m_pPanel->PostMessage(WM_SELECT_USER, static_cast<WPARAM>(static_cast<uint32_t>(m_results.front()->userId)), 1);
    return true;
  }
  return false;
}
