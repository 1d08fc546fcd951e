/*
 * Takes over the template's tab control and hides the template's info and news buttons. It gives
 * the tabs a fixed item size and stretches the control over the client area on every size change.
 * Tabs are found by their text alone. RemoveTab searches from the last tab backwards and removes
 * only the first match, so with duplicate titles the last such tab goes.
 */
#include "CTabDlg.h"

#include <cstring>

#include "OrnalSkin.h"

IMPLEMENT_DYNAMIC(CTabDlg, CDialog)

BEGIN_MESSAGE_MAP(CTabDlg, CDialog)
  ON_WM_SIZE()
END_MESSAGE_MAP()

BOOL CTabDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_tabs.SubclassDlgItem(IDC_SIDE_TABS, this);
  // The template is the side panel's: its two face buttons are not this
  // dialog's, and its tab control starts hidden.
  ::ShowWindow(::GetDlgItem(m_hWnd, IDC_SIDE_INFO), SW_HIDE);
  ::ShowWindow(::GetDlgItem(m_hWnd, IDC_SIDE_NEWS), SW_HIDE);
  m_tabs.ModifyStyle(0, TCS_FIXEDWIDTH);
  m_tabs.SetItemSize(CSize(kTabWidth, kTabHeight));
  m_tabs.ShowWindow(SW_SHOW);
  dsSkinWindowEx(m_hWnd, 100, "TabBarWnd", 0);
  dsSkinWindowEx(m_tabs.GetSafeHwnd(), 117, nullptr, 0);
  CRect client;
  GetClientRect(&client);
  Layout(client.Width(), client.Height());
  return TRUE;
}

void CTabDlg::OnSize(UINT type, int cx, int cy) {
  CDialog::OnSize(type, cx, cy);
  Layout(cx, cy);
}

void CTabDlg::Layout(int cx, int cy) {
  // The height loses the bottom margin. For example, 120 gives 110; a dialog 8 high gives 0
  // instead of a negative height.
  if (m_tabs.GetSafeHwnd()) m_tabs.MoveWindow(0, 0, cx, cy > kBottomMargin ? cy - kBottomMargin : 0);
}

void CTabDlg::AddTab(const char* title) {
  if (!m_tabs.GetSafeHwnd()) return;
  const int index = m_tabs.GetItemCount();
  // InsertItem answers -1 on failure; only a tab that was really inserted is selected.
  if (m_tabs.InsertItem(index, title) >= 0) m_tabs.SetCurSel(index);
}

void CTabDlg::RemoveTab(const char* title) {
  if (!m_tabs.GetSafeHwnd()) return;
  for (int i = m_tabs.GetItemCount() - 1; i >= 0; --i) {
    // GetItem cuts texts longer than 63 bytes, so a title that long never matches.
    char text[64] = "";
    TCITEMA item = {};
    item.mask = TCIF_TEXT;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    if (!m_tabs.GetItem(i, &item) || strcmp(text, title) != 0) continue;
    const bool selected = m_tabs.GetCurSel() == i;
    m_tabs.DeleteItem(i);
    // When the removed tab was the selected one, selection moves to the last tab left. Once the
    // bar is empty, nothing is selected.
    if (selected && m_tabs.GetItemCount() > 0) m_tabs.SetCurSel(m_tabs.GetItemCount() - 1);
    return;
  }
}
