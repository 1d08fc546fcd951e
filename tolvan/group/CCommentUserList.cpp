/*
 * Keeps the group's member records in m_rows in the order they are shown, and mirrors them into an
 * owner-drawn, fixed-height list box whose item data is each row's index in m_rows. Inserting a
 * new member appends both a record and an item. Updates, deletions and sorts change m_rows and
 * then rebuild the whole box through Refill. DrawItem maps item data back to the record to draw
 * the face, presence mark and text. Double-clicks and right clicks are turned into member ids and
 * passed to the sink set by InitUserList.
 */
#include "CCommentUserList.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "TolvanFolders.h"

namespace {

// Ranks a presence for the list's order: on line, away, busy, invisible,
// off-line.
int PresenceRank(uint8_t status) {
  // For example, statuses 0, 4 and 2 rank 4, 2 and 0, so they sort as 2, 4, 0.
  switch (status) {
    case 2: return 0;
    case 3: return 1;
    case 4: return 2;
    case 1: return 3;
    default: return 4;
  }
}

// Owner first, then managers, then the other members.
int RoleRank(uint8_t role) { return role == 1 ? 0 : role == 2 ? 1 : 2; }

#define TXT_ROLE_OWNER "[\xC8\xBA\xD6\xF7]"        // [群主]
#define TXT_ROLE_MANAGER "[\xB9\xDC\xC0\xED\xD4\xB1]"  // [管理员]
#define TXT_STATE_AWAY "(\xC0\xEB\xBF\xAA)"        // (离开)
#define TXT_STATE_BUSY "(\xC3\xA6\xC2\xB5)"        // (忙碌)
#define TXT_STATE_OFFLINE "(\xC0\xEB\xCF\xDF)"     // (离线)

}  // namespace

BEGIN_MESSAGE_MAP(CCommentUserList, CListBox)
  ON_CONTROL_REFLECT(LBN_DBLCLK, OnDblClk)
  ON_WM_RBUTTONUP()
END_MESSAGE_MAP()

BOOL CCommentUserList::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  // The face folder is set before the window exists, so the first paint can already load faces.
  m_faces.SetFolder(TolvanFolder());
  if (!CListBox::Create(style | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS,
                        rect, parent, id))
    return FALSE;
  // The fixed owner-draw height is set once here, after the window exists.
  SendMessage(LB_SETITEMHEIGHT, 0, kRowHeight);
  return TRUE;
}

// A row: the member's face, then the text of the row.
void CCommentUserList::DrawItem(LPDRAWITEMSTRUCT item) {
  // An item id of -1 can be passed when the list is empty, for example to draw focus; nothing is
  // drawn then.
  if (!item || item->itemID == static_cast<UINT>(-1)) return;
  HDC hdc = item->hDC;
  RECT rc = item->rcItem;
  bool selected = (item->itemState & ODS_SELECTED) != 0;
  ::FillRect(hdc, &rc, ::GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  size_t index = static_cast<size_t>(item->itemData);
  // An item whose data points past m_rows keeps only the background fill.
  if (index >= m_rows.size()) return;
  const _tagCommentUserItem& row = m_rows[index];
  // The extra zero byte terminates the copied field even when the record's field is full.
  char custom[sizeof row.szCustomFace + 1] = "";
  memcpy(custom, row.szCustomFace, sizeof row.szCustomFace);
  // Centres the face vertically: with the 20-pixel row and 16-pixel face it sits 2 pixels below
  // the row's top.
  int top = rc.top + (rc.bottom - rc.top - kFaceSize) / 2;
  // Status 0 and status 1 both draw a faded face; RowText marks the same two statuses as offline.
  bool offline = row.byStatus == 0 || row.byStatus == 1;
  CFacePainter::Draw(hdc, m_faces.FaceBitmap(row.byCustomFace != 0, custom, row.nFace), rc.left + 2, top, kFaceSize,
                     offline);
  CFacePainter::DrawPresenceMark(hdc, rc.left + 2, top, kFaceSize, row.byStatus);
  std::string text = RowText(row);
  RECT textRect = {rc.left + kFaceSize + 6, rc.top, rc.right - 2, rc.bottom};
  // A transparent background lets the fill above show through the text; the mode and colour are
  // restored afterwards for the shared DC.
  int oldMode = ::SetBkMode(hdc, TRANSPARENT);
  COLORREF oldColour = ::SetTextColor(hdc, ::GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  ::DrawTextA(hdc, text.c_str(), -1, &textRect, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
  ::SetTextColor(hdc, oldColour);
  ::SetBkMode(hdc, oldMode);
  if (item->itemState & ODS_FOCUS) ::DrawFocusRect(hdc, &rc);
}

std::string CCommentUserList::RowText(const _tagCommentUserItem& item) {
  // Copied into a terminated buffer for the same reason as the custom face in DrawItem.
  char name[sizeof item.szName + 1] = "";
  memcpy(name, item.szName, sizeof item.szName);
  std::string text = item.byRole == 1 ? TXT_ROLE_OWNER : item.byRole == 2 ? TXT_ROLE_MANAGER : "";
  text += name;
  switch (item.byStatus) {
    case 3: text += TXT_STATE_AWAY; break;
    case 4: text += TXT_STATE_BUSY; break;
    case 0:
    case 1: text += TXT_STATE_OFFLINE; break;
    default: break;
  }
  return text;
}

bool CCommentUserList::InsertUserItem(const _tagCommentUserItem& item) {
  // Trying an update first means a member inserted twice keeps a single row.
  if (UpdateUserItem(item)) return true;
  m_rows.push_back(item);
  // Without a window only the record is kept; it appears in the box the next time Refill runs.
  if (GetSafeHwnd()) {
    int index = AddString(RowText(item).c_str());
    // The item data is the record's position, size minus one after the push_back.
    SetItemData(index, static_cast<DWORD_PTR>(m_rows.size() - 1));
  }
  return true;
}

bool CCommentUserList::UpdateUserItem(const _tagCommentUserItem& item) {
  for (size_t i = 0; i < m_rows.size(); ++i) {
    if (m_rows[i].i64UserId != item.i64UserId) continue;
    m_rows[i] = item;
    // The whole box is rebuilt, even for one changed row.
    Refill();
    return true;
  }
  return false;
}

bool CCommentUserList::DeleteUserItem(int64_t memberId) {
  for (size_t i = 0; i < m_rows.size(); ++i) {
    if (m_rows[i].i64UserId != memberId) continue;
    // Erasing shifts every later index, so all item data must be renumbered by Refill.
    m_rows.erase(m_rows.begin() + static_cast<long>(i));
    Refill();
    return true;
  }
  return false;
}

void CCommentUserList::SortByStatus() {
  // Because the sort is stable, members with equal presence and role keep the order they already
  // had.
  std::stable_sort(m_rows.begin(), m_rows.end(), [](const _tagCommentUserItem& a, const _tagCommentUserItem& b) {
    int pa = PresenceRank(a.byStatus), pb = PresenceRank(b.byStatus);
    if (pa != pb) return pa < pb;
    return RoleRank(a.byRole) < RoleRank(b.byRole);
  });
  Refill();
}

// The list box shows the rows in the order kept; its item data is the row's
// index.
void CCommentUserList::Refill() {
  if (!GetSafeHwnd()) return;
  // The top index is saved so the list does not jump back to its first row, and it is restored
  // only if it still fits the new count.
  int top = GetTopIndex();
  // Redraw is switched off while the box is emptied and refilled, then the whole box is repainted
  // once.
  SetRedraw(FALSE);
  ResetContent();
  for (size_t i = 0; i < m_rows.size(); ++i) {
    int index = AddString(RowText(m_rows[i]).c_str());
    SetItemData(index, static_cast<DWORD_PTR>(i));
  }
  if (top >= 0 && top < GetCount()) SetTopIndex(top);
  SetRedraw(TRUE);
  Invalidate();
}

std::string CCommentUserList::GetRowText(int index) const {
  // Out-of-range indexes give an empty string.
  return index >= 0 && index < static_cast<int>(m_rows.size()) ? RowText(m_rows[index]) : std::string();
}

void CCommentUserList::ActivateRow(int index) {
  if (m_pSink && index >= 0 && index < static_cast<int>(m_rows.size()))
    m_pSink->OnUserItemActivated(m_rows[index].i64UserId);
}

void CCommentUserList::AskMenuForRow(int index) {
  if (m_pSink && index >= 0 && index < static_cast<int>(m_rows.size()))
    m_pSink->OnUserItemMenu(m_rows[index].i64UserId);
}

void CCommentUserList::OnDblClk() { ActivateRow(GetCurSel()); }

void CCommentUserList::OnRButtonUp(UINT, CPoint point) {
  DWORD hit = static_cast<DWORD>(SendMessage(LB_ITEMFROMPOINT, 0, MAKELPARAM(point.x, point.y)));
  // A non-zero high word means the point was not on any item, so no menu opens.
  if (HIWORD(hit) != 0) return;  // below the last row
  int index = LOWORD(hit);
  // The clicked row is selected before the menu is requested.
  SetCurSel(index);
  AskMenuForRow(index);
}
