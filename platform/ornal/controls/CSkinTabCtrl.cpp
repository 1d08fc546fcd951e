#include "CSkinTabCtrl.h"

BEGIN_MESSAGE_MAP(CSkinTabCtrl, CTabCtrl)
  ON_NOTIFY_REFLECT(TCN_SELCHANGE, OnSelChange)
  ON_WM_SIZE()
END_MESSAGE_MAP()

void CSkinTabCtrl::SetTabItemSize(int cx, int cy) {
  // Fixed-width tabs take the width; pages are children, so the control
  // must not paint over them.
  ModifyStyle(0, TCS_FIXEDWIDTH | WS_CLIPCHILDREN);
  SetItemSize(CSize(cx, cy));
}

CRect CSkinTabCtrl::GetPageRect() const {
  CRect rc;
  ::GetClientRect(m_hWnd, &rc);
  const_cast<CSkinTabCtrl*>(this)->AdjustRect(FALSE, &rc);
  return rc;
}

void CSkinTabCtrl::ShowOnly(CWnd* page, CWnd* replaced) {
  CRect rc = GetPageRect();
  // A page hidden with the keyboard focus in it hands the focus to the tab
  // control, so no hidden control keeps it.
  HWND focus = ::GetFocus();
  bool focusHidden = false;
  auto hide = [&](CWnd* other) {
    if (!other || other == page || !other->GetSafeHwnd()) return;
    HWND h = other->GetSafeHwnd();
    if (focus && (focus == h || ::IsChild(h, focus))) focusHidden = true;
    other->ShowWindow(SW_HIDE);
  };
  for (const tagTab& t : m_tabs) hide(t.page);
  hide(replaced);
  if (page && page->GetSafeHwnd()) {
    page->SetWindowPos(nullptr, rc.left, rc.top, rc.Width(), rc.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    page->ShowWindow(SW_SHOW);
  }
  if (focusHidden) ::SetFocus(m_hWnd);
}

void CSkinTabCtrl::SetTitle(int tab, const std::string& title) {
  m_tabs[tab].title = title;
  TCITEMA item = {};
  item.mask = TCIF_TEXT;
  item.pszText = const_cast<char*>(m_tabs[tab].title.c_str());
  SetItem(tab, &item);
}

int CSkinTabCtrl::InsertPage(CWnd* page, const char* title) {
  if (!m_hWnd) return -1;
  ModifyStyle(0, WS_CLIPCHILDREN);
  // A control without tabs is a new window: tabs of an earlier one are gone.
  if (GetItemCount() == 0) m_tabs.clear();
  int index = static_cast<int>(m_tabs.size());
  if (InsertItem(index, title ? title : "") < 0) return -1;
  m_tabs.push_back({page, title ? title : ""});
  if (index == 0) {
    SetCurSel(0);
    ShowOnly(page);
  } else if (page && page->GetSafeHwnd()) {
    page->ShowWindow(SW_HIDE);
  }
  return index;
}

bool CSkinTabCtrl::ChangePage(CWnd* page, const char* title) {
  int cur = GetCurSel();
  if (cur < 0 || cur >= static_cast<int>(m_tabs.size())) return false;
  // The page it replaces is no longer listed: it is hidden here, or it
  // would stay on the screen under (and through) the new one.
  CWnd* replaced = m_tabs[cur].page;
  m_tabs[cur].page = page;
  SetTitle(cur, title ? title : "");
  ShowOnly(page, replaced);
  return true;
}

bool CSkinTabCtrl::RemovePage(const char* title) {
  for (size_t i = 0; i < m_tabs.size(); ++i) {
    if (m_tabs[i].title != (title ? title : "")) continue;
    CWnd* page = m_tabs[i].page;
    bool wasCurrent = GetCurSel() == static_cast<int>(i);
    m_tabs.erase(m_tabs.begin() + i);
    DeleteItem(static_cast<int>(i));
    if (page && page->GetSafeHwnd()) page->ShowWindow(SW_HIDE);
    if (wasCurrent && !m_tabs.empty()) {
      SetCurSel(0);
      ShowOnly(m_tabs[0].page);
    }
    return true;
  }
  return false;
}

CWnd* CSkinTabCtrl::GetPage(const char* title) const {
  for (const tagTab& t : m_tabs)
    if (t.title == (title ? title : "")) return t.page;
  return nullptr;
}

CWnd* CSkinTabCtrl::GetPageOfTab(int tab) const {
  return tab >= 0 && tab < static_cast<int>(m_tabs.size()) ? m_tabs[tab].page : nullptr;
}

CWnd* CSkinTabCtrl::GetActivePage() const { return GetPageOfTab(GetCurSel()); }

std::string CSkinTabCtrl::GetTabTitle(int tab) const {
  return tab >= 0 && tab < static_cast<int>(m_tabs.size()) ? m_tabs[tab].title : std::string();
}

void CSkinTabCtrl::SetCurItemText(const char* title) {
  int cur = GetCurSel();
  if (cur >= 0 && cur < static_cast<int>(m_tabs.size())) SetTitle(cur, title ? title : "");
}

void CSkinTabCtrl::SelectPageChanged() {
  ShowOnly(GetActivePage());
  if (m_pSink) m_pSink->OnTabPageChanged();
}

void CSkinTabCtrl::OnSelChange(NMHDR*, LRESULT* pResult) {
  SelectPageChanged();
  *pResult = 0;
}

void CSkinTabCtrl::OnSize(UINT nType, int cx, int cy) {
  CTabCtrl::OnSize(nType, cx, cy);
  CWnd* page = GetActivePage();
  if (page && page->GetSafeHwnd()) {
    CRect rc = GetPageRect();
    page->SetWindowPos(nullptr, rc.left, rc.top, rc.Width(), rc.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
  }
}
