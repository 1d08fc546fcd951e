/*
 * Shows a group as fixed pages of picker cells, one page at a time. Painting goes through a back
 * buffer: it outlines every cell slot on the page, draws the page's items and stores each item's
 * cell in rcCell. Mouse moves and the hover timer use those stored cells to set and clear the
 * hovered item and its preview. HitTest works from the page layout instead. A left button release
 * posts WM_EMOTICON_PICKED to the parent. A right click selects the item and opens a menu whose
 * commands are posted on as WM_IMAGEGRID_COMMAND.
 */
#include "CQvImageShowWnd.h"

#include <EmoticonPick.h>
#include <OrnalSkin.h>

#include "CQvTabStrip.h"
#include "CatalogueNames.h"
#include "GlimraCommands.h"
#include "GlimraDraw.h"
#include "GlimraModule.h"
#include "GlimraTexts.h"
#include "GridGeometry.h"
#include "glimra_resource.h"

namespace pk = glimra::picker;

namespace {

CRect ToRect(const glimra::tagGridRect& r) { return CRect(r.left, r.top, r.right, r.bottom); }

// Thin outline for every cell slot and unselected item.
const COLORREF kOutline = 0xF0D3BD;
// Thick outline used when PictureArea reports the selected look.
const COLORREF kSelected = 0xFF8C00;

}  // namespace

IMPLEMENT_DYNAMIC(CQvImageShowWnd, CQvImageGrid)

BEGIN_MESSAGE_MAP(CQvImageShowWnd, CQvImageGrid)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_WM_ERASEBKGND()
  ON_WM_PAINT()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_MOUSEMOVE()
  ON_WM_RBUTTONDOWN()
  ON_WM_TIMER()
  ON_WM_SETCURSOR()
  ON_COMMAND_RANGE(ID_GRID_FIRST, ID_GRID_LAST, OnMenuCommand)
END_MESSAGE_MAP()

CQvImageShowWnd::CQvImageShowWnd() : CQvImageGrid("qv_show_image"), m_pBuffer(new glimra::CBackBuffer()) {}

CQvImageShowWnd::~CQvImageShowWnd() {
  if (m_hWnd) DestroyWindow();
}

BOOL CQvImageShowWnd::Create(CWnd* pParent, UINT nID) { return CreateGrid(pParent, nID, 0); }

// Only the hover is checked here; RemoveItem also fixes the selection and the page.
void CQvImageShowWnd::OnItemsChanged() {
  if (m_nHover >= GetItemCount()) m_nHover = -1;
}

// Returns -1 for an index out of range, else 0. Example: with six items, m_nSelect 4 and nIndex 2,
// the selection moves to 3, so it stays on the same picture.
int CQvImageShowWnd::RemoveItem(int nIndex) {
  if (!EraseItem(nIndex)) return -1;
  // Nothing may point past the end: the hover timer and painting read them.
  m_nHover = -1;
  if (m_nSelect == nIndex) m_nSelect = -1;
  else if (m_nSelect > nIndex) --m_nSelect;
  // When the last item of the last page goes, the page steps back; with no items left it becomes
  // page 0.
  int pages = GetPageCount();
  if (m_nCurPage >= pages) m_nCurPage = pages > 0 ? pages - 1 : 0;
  return 0;
}

int CQvImageShowWnd::GetPageCount() const { return pk::PageCount(GetItemCount()); }

// A page outside 0..GetPageCount()-1 is ignored and the current page stays.
void CQvImageShowWnd::SetCurPage(int nPage) {
  if (nPage >= 0 && nPage < GetPageCount()) m_nCurPage = nPage;
}

int CQvImageShowWnd::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CQvImageGrid::OnCreate(lpCreateStruct) == -1) return -1;
  // The timer drives OnTimer, which clears the hover once the cursor has left its cell.
  SetTimer(GLIMRA_HOVER_TIMER, static_cast<UINT>(m_nTimerPeriod));
  // The preview is a child window, so it can only be made once this window exists.
  CreatePreview();
  return 0;
}

void CQvImageShowWnd::OnDestroy() {
  // The timer is stopped before the buffer is released.
  KillTimer(GLIMRA_HOVER_TIMER);
  m_pBuffer->Release();
  CQvImageGrid::OnDestroy();
}

// Returning TRUE skips erasing; OnPaint fills the whole client area in the back buffer.
BOOL CQvImageShowWnd::OnEraseBkgnd(CDC*) { return TRUE; }

// PictureArea picks the picture rectangle inside the cell and whether to draw a thick, thin or no
// outline, from the selected and hovered flags.
void CQvImageShowWnd::DrawImageItem(HDC hdc, int nIndex, const RECT& cell, bool bSelected, bool bHovered) {
  tagImageItem& item = m_group.items[static_cast<size_t>(nIndex)];
  pk::Outline outline;
  glimra::tagGridRect area =
      pk::PictureArea({cell.left, cell.top, cell.right, cell.bottom}, bSelected, bHovered, &outline);
  if (outline == pk::Outline::Thick) glimra::DrawOutline(hdc, cell, 2, kSelected);
  else if (outline == pk::Outline::Thin) glimra::DrawOutline(hdc, cell, 1, kOutline);
  if (item.pImage && item.nFrameCount >= 1) {
    // The cell always shows the first frame, and the item's frame index is set to 0 to match.
    item.nFrameIndex = 0;
    glimra::DrawItemPicture(hdc, item, ToRect(area), 0);
  }
}

void CQvImageShowWnd::OnPaint() {
  CPaintDC paint(this);
  CRect client;
  GetClientRect(&client);
  HDC dc = m_pBuffer->Prepare(paint.GetSafeHdc(), client.Width(), client.Height());
  glimra::FillColour(dc, client, m_crBack);
  // All kPerPage slots are outlined, so empty slots on a short last page still show their grid.
  for (int k = 0; k < pk::kPerPage; ++k) glimra::DrawOutline(dc, ToRect(pk::CellRect(k)), 1, kOutline);
  int first = 0, last = 0;
  // PageRange gives the half-open range [first, last) of item indexes on the current page.
  pk::PageRange(m_nCurPage, GetItemCount(), &first, &last);
  for (int i = first; i < last; ++i) {
    CRect cell = ToRect(pk::CellRect(i - first));
    // The stored cell is in client coordinates; OnMouseMove and OnTimer read it.
    m_group.items[static_cast<size_t>(i)].rcCell = cell;
    DrawImageItem(dc, i, cell, i == m_nSelect, i == m_nHover);
  }
  m_pBuffer->Present(paint.GetSafeHdc());
}

// From the page's layout, not from the cells painting stored: a click that
// comes before the first paint of a page still hits its face.
int CQvImageShowWnd::HitTest(CPoint point) const {
  // Returns the item index under point on the current page, or -1 when the point is in no filled
  // cell.
  int first = 0, last = 0;
  pk::PageRange(m_nCurPage, GetItemCount(), &first, &last);
  for (int i = first; i < last; ++i) {
    CRect cell = ToRect(pk::CellRect(i - first));
    if (cell.PtInRect(point)) return i;
  }
  return -1;
}

// A miss keeps the earlier selection.
void CQvImageShowWnd::OnLButtonDown(UINT nFlags, CPoint point) {
  int hit = HitTest(point);
  if (hit != -1) {
    m_nSelect = hit;
    Refresh();
  }
  CWnd::OnLButtonDown(nFlags, point);
}

void CQvImageShowWnd::OnLButtonUp(UINT nFlags, CPoint point) {
  // Wherever the button was released: the picker decides what was picked.
  CWnd* parent = GetParent();
  if (parent) parent->PostMessage(WM_EMOTICON_PICKED, 0, 0);
  CWnd::OnLButtonUp(nFlags, point);
}

// Only a hit changes the hover; moving over empty space leaves the last hovered item set until the
// timer clears it.
void CQvImageShowWnd::OnMouseMove(UINT nFlags, CPoint point) {
  int hit = HitTest(point);
  if (hit != -1) {
    m_nHover = hit;
    tagImageItem& item = m_group.items[static_cast<size_t>(hit)];
    CRect client;
    GetClientRect(&client);
    // Items with no frames get no preview.
    if (item.nFrameCount >= 1) {
      m_preview.SetCurItem(hit);
      CRect preview = ToRect(pk::PreviewRect({item.rcCell.left, item.rcCell.top, item.rcCell.right,
                                              item.rcCell.bottom},
                                             {client.left, client.top, client.right, client.bottom}));
      m_preview.MoveWindow(&preview, TRUE);
      m_preview.Refresh();
    }
    // From the back buffer: the earlier hover outline goes without a redraw.
    HDC dc = ::GetDC(m_hWnd);
    m_pBuffer->Present(dc);
    // The selected item already has its thick outline, so the black hover outline is drawn only on
    // other items.
    if (hit != m_nSelect) glimra::DrawOutline(dc, item.rcCell, 1, RGB(0, 0, 0));
    ::ReleaseDC(m_hWnd, dc);
  }
  CWnd::OnMouseMove(nFlags, point);
}

// Any timer other than the hover timer goes to the default handler.
void CQvImageShowWnd::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent != GLIMRA_HOVER_TIMER) {
    CWnd::OnTimer(nIDEvent);
    return;
  }
  // Items may have been removed since the hover was set.
  if (m_nHover >= GetItemCount()) m_nHover = -1;
  if (m_nHover == -1) return;
  CPoint cursor;
  ::GetCursorPos(&cursor);
  ScreenToClient(&cursor);
  // rcCell is in client coordinates here, since this grid does not scroll.
  if (::PtInRect(&m_group.items[static_cast<size_t>(m_nHover)].rcCell, cursor)) return;
  m_nHover = -1;
  HidePreview();
  Refresh();
}

// Always sets the arrow cursor and reports the message handled.
BOOL CQvImageShowWnd::OnSetCursor(CWnd*, UINT, UINT) {
  ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
  return TRUE;
}

// Add, Modify and Delete take ID_GRID_FIRST to ID_GRID_FIRST + 2; the last argument is the ID
// right after them.
HMENU CQvImageShowWnd::CreateContextMenu() const {
  return glimra::CreateGridMenu(m_pTabCtl, m_group.name,
                                {{ID_GRID_FIRST, glimra::kTextAdd},
                                 {ID_GRID_FIRST + 1, glimra::kTextModify},
                                 {ID_GRID_FIRST + 2, glimra::kTextDelete}},
                                ID_GRID_FIRST + 3);
}

// A right click on an item selects and repaints it before the menu opens; a miss goes to the
// default handler.
void CQvImageShowWnd::OnRButtonDown(UINT nFlags, CPoint point) {
  int hit = HitTest(point);
  if (hit == -1) {
    CWnd::OnRButtonDown(nFlags, point);
    return;
  }
  m_nSelect = hit;
  Refresh();
  HMENU menu = CreateContextMenu();
  CPoint screen = point;
  ClientToScreen(&screen);
  // The menu's owner is this window, so a chosen command comes back through the ID_GRID_FIRST to
  // ID_GRID_LAST range to OnMenuCommand.
  dsSkinTrackPopupMenu(menu, 0, screen.x, screen.y, m_hWnd, nullptr);
  ::DestroyMenu(menu);
}

// The command ID is posted to the parent as wParam; the grid acts on none of them itself.
void CQvImageShowWnd::OnMenuCommand(UINT nID) {
  CWnd* parent = GetParent();
  if (parent) parent->PostMessage(WM_IMAGEGRID_COMMAND, nID, 0);
}
