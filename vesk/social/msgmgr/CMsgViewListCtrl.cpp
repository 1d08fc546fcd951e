/*
 * Keeps the message manager's contact rows, one list row per stored tagRow, with four columns.
 * Column 0 is hidden, the contact text is in column 1, the id in column 2 and the last chat time
 * in column 3. A double click reports to the notify window.
 */
#include "CMsgViewListCtrl.h"

#include <algorithm>
#include <cstdio>

#include "HistoryRules.h"

BEGIN_MESSAGE_MAP(CMsgViewListCtrl, CImageListCtrl)
  ON_WM_LBUTTONDBLCLK()
END_MESSAGE_MAP()

void CMsgViewListCtrl::MakeColumns() {
  // The columns are made only once, so later calls only retitle them.
  if (!m_bColumnsMade) {
    SetExtendedStyle(GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_SUBITEMIMAGES);
    CRect client;
    GetClientRect(&client);
    InsertColumn(0, "", LVCFMT_CENTER, 0);
    InsertColumn(1, "", LVCFMT_CENTER, 200);
    InsertColumn(2, "", LVCFMT_CENTER, 100);
    // The last column gets what columns 0 to 2 (0 + 200 + 100) leave. For example, a 500-pixel
    // client gives it 200.
    InsertColumn(3, "", LVCFMT_CENTER, client.Width() - 300);
    m_bColumnsMade = true;
  }
  // Only the friends and groups modes get titles. Any other mode keeps the titles the columns
  // already have.
  if (m_nMode == MODE_FRIENDS || m_nMode == MODE_GROUPS) {
    static const char* const kTitles[] = {"联系人", "帐号", "最后会话时间"};
    for (int i = 0; i < 3; ++i) {
      LVCOLUMNA column = {};
      column.mask = LVCF_TEXT;
      column.pszText = const_cast<char*>(kTitles[i]);
      SendMessage(LVM_SETCOLUMNA, i + 1, reinterpret_cast<LPARAM>(&column));
    }
  }
  SetRowHeight(20);
}

void CMsgViewListCtrl::FitLastColumn() {
  if (!m_bColumnsMade || !GetSafeHwnd()) return;
  CRect client;
  GetClientRect(&client);
  int others = 0;
  for (int i = 0; i < 3; ++i) others += GetColumnWidth(i);
  SetColumnWidth(3, std::max(0, client.Width() - others));
}

void CMsgViewListCtrl::AddRow(const tagRow& row) {
  int item = InsertItem(GetItemCount(), "");
  // m_rows grows only when a row is inserted, so it stays index-aligned with the list's items.
  if (item < 0) return;
  SetItemText(item, 1, row.name.c_str());
  if (!row.picture.empty()) SetCellImage(item, 1, row.picture.c_str());
  char id[32];
  snprintf(id, sizeof id, "%lld", static_cast<long long>(row.id));
  SetItemText(item, 2, id);
  if (row.lastTime > 0) SetItemText(item, 3, social::LocalTimeText(row.lastTime).c_str());
  m_rows.push_back(row);
}

void CMsgViewListCtrl::ClearAll() {
  CImageListCtrl::ClearAll();
  m_rows.clear();
}

void CMsgViewListCtrl::OnLButtonDblClk(UINT nFlags, CPoint point) {
  // The default handling first selects the row under the cursor.
  CImageListCtrl::OnLButtonDblClk(nFlags, point);
  // Sent, not posted, so the dialog handles it while this row is still selected.
  if (m_hNotify) ::SendMessageA(m_hNotify, WM_MSG_LIST_OPEN, 0, 0);
}
