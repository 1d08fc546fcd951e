/*
 * Shows a group as a scrolling grid with multiple selection. Cells are laid out in content
 * coordinates on each paint from the client width and item count. Painting shifts them up by
 * m_nScroll, and hit tests add m_nScroll to the mouse y. The CGridSelection model holds the
 * current, marked and hot items; SyncMarks copies its marks into each item's bMarked, which is
 * what drawing reads, so it follows every change to the model. A left drag past the model's
 * threshold becomes a dotted marquee, with timers that scroll while the pointer is above or below
 * the window. A hover timer clears the hot item and its preview once the cursor leaves the cell.
 */
#include "CQvImageWnd.h"

#include <EmoticonPick.h>
#include <OrnalSkin.h>

#include <algorithm>

#include "CQvTabStrip.h"
#include "CatalogueNames.h"
#include "GlimraCommands.h"
#include "GlimraDraw.h"
#include "GlimraModule.h"
#include "GlimraTexts.h"
#include "GridGeometry.h"
#include "GridSelection.h"
#include "glimra_resource.h"

namespace mg = glimra::manager;
using glimra::tagGridRect;

namespace {

tagGridRect ToGrid(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }
CRect ToRect(const tagGridRect& r) { return CRect(r.left, r.top, r.right, r.bottom); }

// Frame colour for the current or marked items; kBorder is for the rest.
const COLORREF kAccent = RGB(0, 140, 255);
const COLORREF kBorder = RGB(189, 211, 240);
// Autoscroll period in milliseconds: one kLineStep scroll every 100 ms while a marquee is dragged
// outside the window.
const UINT kScrollTimerPeriod = 100;

}  // namespace

IMPLEMENT_DYNAMIC(CQvImageWnd, CQvImageGrid)

BEGIN_MESSAGE_MAP(CQvImageWnd, CQvImageGrid)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_WM_ERASEBKGND()
  ON_WM_PAINT()
  ON_WM_SIZE()
  ON_WM_VSCROLL()
  ON_WM_MOUSEWHEEL()
  ON_WM_NCLBUTTONDOWN()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_MOUSEMOVE()
  ON_WM_RBUTTONDOWN()
  ON_WM_TIMER()
  ON_COMMAND_RANGE(ID_GRID_FIRST, ID_GRID_LAST, OnMenuCommand)
END_MESSAGE_MAP()

CQvImageWnd::CQvImageWnd()
    : CQvImageGrid("qv_image"), m_pSelection(new glimra::CGridSelection()), m_pBuffer(new glimra::CBackBuffer()) {}

CQvImageWnd::~CQvImageWnd() {
  if (m_hWnd) DestroyWindow();
}

BOOL CQvImageWnd::Create(CWnd* pParent, UINT nID) { return CreateGrid(pParent, nID, WS_VSCROLL); }

// The model is resized first, so SyncMarks can ask about every index.
void CQvImageWnd::OnItemsChanged() {
  m_pSelection->Resize(GetItemCount());
  SyncMarks();
  UpdateScrollRange();  // a new picture can be scrolled to at once
}

int CQvImageWnd::GetCurSel() const { return m_pSelection->Current(); }
void CQvImageWnd::SetCurSel(int nIndex) { m_pSelection->SetCurrent(nIndex); }
bool CQvImageWnd::HasMultiSelection() const { return m_pSelection->HasMultiSelection(); }
bool CQvImageWnd::IsMarked(int nIndex) const { return m_pSelection->IsMarked(nIndex); }

// Returns false, with the items untouched, when the model refuses the change.
bool CQvImageWnd::SetMarked(int nIndex, bool bMarked) {
  if (!m_pSelection->SetMarked(nIndex, bMarked)) return false;
  SyncMarks();
  return true;
}

void CQvImageWnd::GetSelection(std::vector<int>& list) const { list = m_pSelection->List(); }

// Must follow each change to m_pSelection, as DrawImageItem reads bMarked and not the model.
void CQvImageWnd::SyncMarks() {
  for (int i = 0; i < GetItemCount(); ++i) m_group.items[static_cast<size_t>(i)].bMarked = m_pSelection->IsMarked(i);
}

void CQvImageWnd::SelectAll() {
  m_pSelection->SelectAll();
  SyncMarks();
  Refresh();
}

// Returns -1 when nIndex is out of range, else 0.
int CQvImageWnd::RemoveItem(int nIndex) {
  if (!EraseItem(nIndex)) return -1;
  // Selection, marks and hover follow, so no index is left past the end.
  m_pSelection->Remove(nIndex);
  SyncMarks();
  UpdateScrollRange();
  return 0;
}

// Indexes are erased from the highest down, so an erasure never shifts an index still to be
// erased. Duplicates are dropped first: for {3, 1, 3} the order is 3 then 1, while a second 3
// would remove the item that had moved into slot 3. Out-of-range indexes are skipped.
void CQvImageWnd::RemoveItems(const std::vector<int>& list) {
  std::vector<int> sorted = list;
  std::sort(sorted.begin(), sorted.end());
  sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
  for (auto it = sorted.rbegin(); it != sorted.rend(); ++it) {
    int index = *it;
    if (!EraseItem(index)) continue;
    // 32 bytes hold the four-character prefix plus any int.
    char line[32];
    wsprintfA(line, "[QV]%d", index);
    ::OutputDebugStringA(line);
    m_pSelection->Remove(index);
  }
  // Marks and scroll range are updated once, after all erasures.
  SyncMarks();
  UpdateScrollRange();
}

// The cell is in content coordinates, as stored by the last paint; it is empty when out of range.
CRect CQvImageWnd::GetItemCell(int nIndex) const {
  if (nIndex < 0 || nIndex >= GetItemCount()) return CRect(0, 0, 0, 0);
  return CRect(m_group.items[static_cast<size_t>(nIndex)].rcCell);
}

int CQvImageWnd::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CQvImageGrid::OnCreate(lpCreateStruct) == -1) return -1;
  SetTimer(GLIMRA_HOVER_TIMER, static_cast<UINT>(m_nHoverPeriod));
  CreatePreview();
  return 0;
}

void CQvImageWnd::OnDestroy() {
  CQvImageGrid::OnDestroy();
  KillTimer(GLIMRA_HOVER_TIMER);
  KillTimer(GLIMRA_SCROLL_DOWN_TIMER);
  KillTimer(GLIMRA_SCROLL_UP_TIMER);
  m_pBuffer->Release();
}

BOOL CQvImageWnd::OnEraseBkgnd(CDC*) { return TRUE; }

// Positions depend only on the client width and the item count. As this runs on every paint,
// rcCell is current only after a paint.
void CQvImageWnd::LayoutCells() {
  CRect client;
  GetClientRect(&client);
  std::vector<tagGridRect> cells = mg::LayoutCells(client.Width(), GetItemCount());
  for (size_t i = 0; i < cells.size(); ++i) m_group.items[i].rcCell = ToRect(cells[i]);
}

// Cells are in content coordinates, so the client y is shifted by the scroll: a click at y 20 with
// m_nScroll 150 tests content y 170. Returns -1 on no hit.
int CQvImageWnd::HitTest(CPoint client) const {
  std::vector<tagGridRect> cells;
  for (const tagImageItem& item : m_group.items) cells.push_back(ToGrid(item.rcCell));
  return mg::HitTest(cells, client.x, client.y + m_nScroll);
}

// ItemFrame gives the frame rectangle, pen width, accent flag and picture area; a current or
// marked item counts as chosen.
void CQvImageWnd::DrawImageItem(HDC hdc, int nIndex, const CRect& cell, bool bCurrent, bool bHot) {
  tagImageItem& item = m_group.items[static_cast<size_t>(nIndex)];
  mg::tagItemFrame frame = mg::ItemFrame(ToGrid(cell), bCurrent || item.bMarked, bHot);
  glimra::DrawOutline(hdc, ToRect(frame.frame), frame.penWidth, frame.accent ? kAccent : kBorder);
  if (!item.pImage || item.nFrameCount < 1) return;
  // Cells show the first frame; the preview keeps its own place in the animation.
  int kept = item.nFrameIndex;
  glimra::DrawItemPicture(hdc, item, ToRect(frame.picture), 0);
  item.nFrameIndex = kept;
}

void CQvImageWnd::OnPaint() {
  CPaintDC paint(this);
  CRect client;
  GetClientRect(&client);
  // All drawing goes to the back buffer and reaches the screen in one Present, which OnMouseMove
  // also reuses to wipe the marquee.
  HDC dc = m_pBuffer->Prepare(paint.GetSafeHdc(), client.Width(), client.Height());
  glimra::FillColour(dc, client, m_crBack);
  LayoutCells();
  std::vector<tagGridRect> cells;
  for (const tagImageItem& item : m_group.items) cells.push_back(ToGrid(item.rcCell));
  int first = 0, last = 0;
  // Only the cells that meet the window between m_nScroll and m_nScroll + height are drawn.
  mg::VisibleRange(cells, m_nScroll, client.Height(), &first, &last);
  for (int i = first; i < last; ++i) {
    CRect cell = m_group.items[static_cast<size_t>(i)].rcCell;
    // Content to client coordinates.
    cell.OffsetRect(0, -m_nScroll);
    DrawImageItem(dc, i, cell, i == m_pSelection->Current(), i == m_pSelection->Hot());
  }
  m_pBuffer->Present(paint.GetSafeHdc());
}

// Nothing is done before the window exists or while it has no height, as no range could be worked
// out. With a content height of 600 and a client height of 200, the range 0..599 and page 200
// allow positions 0 to 400.
void CQvImageWnd::UpdateScrollRange() {
  if (!m_hWnd) return;
  CRect client;
  GetClientRect(&client);
  if (client.Height() == 0) return;
  m_nContentHeight = mg::ContentHeight(GetItemCount(), mg::ColumnCount(client.Width(), GetItemCount()));
  // The scroll position is clamped again, as a resize or removal can leave it past the new end.
  m_nScroll = mg::ClampScroll(m_nScroll, m_nContentHeight, client.Height());
  SCROLLINFO info = {sizeof info, SIF_RANGE | SIF_PAGE | SIF_POS, 0, m_nContentHeight - 1,
                     static_cast<UINT>(client.Height()), m_nScroll, 0};
  SetScrollInfo(SB_VERT, &info, TRUE);
}

void CQvImageWnd::OnSize(UINT nType, int cx, int cy) {
  CWnd::OnSize(nType, cx, cy);
  UpdateScrollRange();
}

// Clamps to the content height from the last UpdateScrollRange; Refresh repaints synchronously at
// the new offset.
void CQvImageWnd::ScrollTo(int nPos) {
  CRect client;
  GetClientRect(&client);
  m_nScroll = mg::ClampScroll(nPos, m_nContentHeight, client.Height());
  SetScrollPos(SB_VERT, m_nScroll, TRUE);
  Refresh();
}

void CQvImageWnd::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) {
  int target = m_nScroll;
  switch (nSBCode) {
    case SB_LINEUP: target -= mg::kLineStep; break;
    case SB_LINEDOWN: target += mg::kLineStep; break;
    case SB_PAGEUP: target -= mg::kPageStep; break;
    case SB_PAGEDOWN: target += mg::kPageStep; break;
    // The track position is read through GetScrollInfo, which gives the full 32-bit value; nPos is
    // only used if that call fails.
    case SB_THUMBTRACK: {
      SCROLLINFO info = {sizeof info, SIF_TRACKPOS, 0, 0, 0, 0, 0};
      target = GetScrollInfo(SB_VERT, &info) ? info.nTrackPos : static_cast<int>(nPos);
      break;
    }
    // Other codes, such as the end of a thumb drag, leave the position as tracking set it.
    default:
      return;
  }
  ScrollTo(target);
  CWnd::OnVScroll(nSBCode, nPos, pScrollBar);
}

BOOL CQvImageWnd::OnMouseWheel(UINT nFlags, short zDelta, CPoint pt) {
  // One line step per wheel message, whatever the size of the delta; a negative delta scrolls
  // down.
  ScrollTo(m_nScroll + (zDelta < 0 ? mg::kLineStep : -mg::kLineStep));
  CWnd::OnMouseWheel(nFlags, zDelta, pt);
  return TRUE;
}

void CQvImageWnd::OnNcLButtonDown(UINT nHitTest, CPoint point) {
  SetFocus();  // so the wheel works after a click on the scroll bar
  CWnd::OnNcLButtonDown(nHitTest, point);
}

// Capture keeps mouse moves and the release coming here when the pointer leaves the window, which
// the marquee autoscroll needs.
void CQvImageWnd::OnLButtonDown(UINT nFlags, CPoint point) {
  SetFocus();
  SetCapture();
  m_ptPress = m_ptCurrent = point;
  // The scroll at the press lets the marquee's first corner follow the content while it scrolls.
  m_nPressScroll = m_nScroll;
  m_bMarquee = false;
  m_bButtonDown = true;
  int hit = HitTest(point);
  // With Control held, the model is told to add to the selection instead of replacing it.
  if (hit != -1 && (nFlags & MK_CONTROL)) {
    m_pSelection->Click(hit, true);
    std::string line;
    for (int index : m_pSelection->List()) line += std::to_string(index) + " ,";
    ::OutputDebugStringA(line.c_str());
  } else if (hit != -1) {
    m_pSelection->Click(hit, false);
  } else {
    // A click on empty space goes to the model as a click on nothing.
    m_pSelection->ClickNothing();
  }
  SyncMarks();
  Refresh();
  CWnd::OnLButtonDown(nFlags, point);
}

// Both scroll positions go in so the press corner stays on the content; the result is in client
// coordinates, as OnLButtonUp shifts it by m_nScroll.
CRect CQvImageWnd::MarqueeRect(CPoint point) const {
  return ToRect(mg::MarqueeRect(m_ptPress.x, m_ptPress.y, m_nPressScroll, m_nScroll, point.x, point.y));
}

void CQvImageWnd::OnMouseMove(UINT nFlags, CPoint point) {
  ::SetCursor(::LoadCursor(nullptr, m_bMarquee ? IDC_CROSS : IDC_ARROW));
  CRect client;
  GetClientRect(&client);
  HDC dc = ::GetDC(m_hWnd);
  // Both timers are stopped and at most one restarted, so the grid scrolls only while the pointer
  // is below or above the client area.
  if (m_bMarquee) {
    KillTimer(GLIMRA_SCROLL_DOWN_TIMER);
    KillTimer(GLIMRA_SCROLL_UP_TIMER);
    if (point.y > client.bottom) SetTimer(GLIMRA_SCROLL_DOWN_TIMER, kScrollTimerPeriod);
    else if (point.y < client.top) SetTimer(GLIMRA_SCROLL_UP_TIMER, kScrollTimerPeriod);
    // The buffer comes from the last paint, so presenting it wipes the previous dotted outline
    // before the new one is drawn.
    m_pBuffer->Present(dc);  // the last marquee outline goes
  }
  m_ptCurrent = point;
  // The drag becomes a marquee once, while the button is down, when MarqueeStarts judges the
  // pointer far enough from the press point.
  if (m_bButtonDown && !m_bMarquee && mg::MarqueeStarts(m_ptPress.x, m_ptPress.y, point.x, point.y))
    m_bMarquee = true;
  if (!m_bMarquee) {
    int hit = HitTest(point);
    // Only a change of hot item repaints, so moves within one cell cost nothing.
    if (hit != -1 && hit != m_pSelection->Hot()) {
      m_pSelection->SetHot(hit);
      tagImageItem& item = m_group.items[static_cast<size_t>(hit)];
      // Only items with at least two frames get the preview, as one frame is already shown in the
      // cell.
      if (item.nFrameCount >= 2) {
        // The preview covers the cell in client coordinates, grown by 6 pixels on each side.
        CRect preview = item.rcCell;
        preview.OffsetRect(0, -m_nScroll);
        preview.InflateRect(6, 6);
        m_preview.SetCurItem(hit);
        m_preview.MoveWindow(&preview, TRUE);
        m_preview.Refresh();
      }
      Refresh();
    }
  } else {
    glimra::DrawOutline(dc, MarqueeRect(point), 1, RGB(0, 0, 0), PS_DOT);
  }
  ::ReleaseDC(m_hWnd, dc);
  CWnd::OnMouseMove(nFlags, point);
}

void CQvImageWnd::OnLButtonUp(UINT nFlags, CPoint point) {
  if (m_bMarquee) {
    KillTimer(GLIMRA_SCROLL_DOWN_TIMER);
    KillTimer(GLIMRA_SCROLL_UP_TIMER);
    // The marquee is moved to content coordinates to match rcCell.
    tagGridRect marquee = ToGrid(MarqueeRect(point)).Offset(0, m_nScroll);
    std::vector<int> hits;
    for (int i = 0; i < GetItemCount(); ++i)
      if (mg::CornerInside(ToGrid(m_group.items[static_cast<size_t>(i)].rcCell), marquee)) hits.push_back(i);
    m_pSelection->MarqueeMark(hits);
    SyncMarks();
  }
  m_bMarquee = false;
  m_bButtonDown = false;
  // The press state is reset to the last point, so a later move without a press cannot start a
  // marquee from an old place.
  m_nPressScroll = m_nScroll;
  m_ptPress = m_ptCurrent;
  Refresh();
  ::ReleaseCapture();
  CWnd::OnLButtonUp(nFlags, point);
}

void CQvImageWnd::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent == GLIMRA_SCROLL_DOWN_TIMER || nIDEvent == GLIMRA_SCROLL_UP_TIMER) {
    // ScrollTo repaints at once, which wipes the marquee, so it is drawn again straight after.
    ScrollTo(m_nScroll + (nIDEvent == GLIMRA_SCROLL_DOWN_TIMER ? mg::kLineStep : -mg::kLineStep));
    if (m_bMarquee) {  // keep the marquee in sight while the grid scrolls under it
      HDC dc = ::GetDC(m_hWnd);
      glimra::DrawOutline(dc, MarqueeRect(m_ptCurrent), 1, RGB(0, 0, 0), PS_DOT);
      ::ReleaseDC(m_hWnd, dc);
    }
    return;
  }
  if (nIDEvent != GLIMRA_HOVER_TIMER) {
    CWnd::OnTimer(nIDEvent);
    return;
  }
  int hot = m_pSelection->Hot();
  // Items may have been removed since the item became hot.
  if (hot >= GetItemCount()) m_pSelection->SetHot(hot = -1);
  if (hot == -1) return;
  CPoint cursor;
  ::GetCursorPos(&cursor);
  ScreenToClient(&cursor);
  // rcCell is in content coordinates, so the cursor is shifted by the scroll before the test.
  cursor.y += m_nScroll;
  if (::PtInRect(&m_group.items[static_cast<size_t>(hot)].rcCell, cursor)) return;
  m_pSelection->SetHot(-1);
  HidePreview();
  Refresh();
}

// Modify and Delete take ID_GRID_FIRST and ID_GRID_FIRST + 1; the last argument is the ID right
// after them.
HMENU CQvImageWnd::CreateContextMenu() const {
  return glimra::CreateGridMenu(m_pTabCtl, m_group.name,
                                {{ID_GRID_FIRST, glimra::kTextModify}, {ID_GRID_FIRST + 1, glimra::kTextDelete}},
                                ID_GRID_FIRST + 2);
}

void CQvImageWnd::OnRButtonDown(UINT nFlags, CPoint point) {
  int hit = HitTest(point);
  if (hit == -1) {
    CWnd::OnRButtonDown(nFlags, point);
    return;
  }
  // RightClick reports whether the selection changed; marks are synced and repainted only then.
  if (m_pSelection->RightClick(hit)) {
    SyncMarks();
    Refresh();
  }
  HMENU menu = CreateContextMenu();
  CPoint screen = point;
  ClientToScreen(&screen);
  // The menu's owner is this window, so a chosen command returns through the ID_GRID_FIRST to
  // ID_GRID_LAST range to OnMenuCommand.
  dsSkinTrackPopupMenu(menu, 0, screen.x, screen.y, m_hWnd, nullptr);
  ::DestroyMenu(menu);
  CWnd::OnRButtonDown(nFlags, point);
}

void CQvImageWnd::OnMenuCommand(UINT nID) {
  CWnd* parent = GetParent();
  if (parent) parent->PostMessage(WM_IMAGEGRID_COMMAND, nID, 0);
}
