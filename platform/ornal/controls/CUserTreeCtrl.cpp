/*
 * Draws and drives an owner-painted, scrollable list of group rows and contact rows that live in a
 * CUserTreeModel. Each public mutator limits its texts through Bounded, changes m_model and then
 * calls Changed. Changed rebuilds m_rows, clamps the scroll position through Relayout, starts or
 * stops the flash timer and repaints. Painting, hit testing and the layout report each walk m_rows
 * from the top at -m_nScroll, adding RowHeight as they go, so they agree on where a row is. Mouse
 * and keyboard handlers move the model's current selection and report to m_pSink, and an in-place
 * EDIT child posts private messages back that WindowProc turns into EndEdit.
 */
#include "CUserTreeCtrl.h"

#include <windowsx.h>

#include <algorithm>
#include <vector>

#include "GbkText.h"

namespace {

// Row heights in pixels: group rows are always 24, and item rows are 28 with small pictures or 48
// with large ones (m_nIconType 1).
const int kGroupRowHeight = 24;
const int kSmallRowHeight = 28;
const int kLargeRowHeight = 48;
const UINT_PTR kFlashTimer = 1;
// The timer flips m_bFlashOn every 400 ms, so a flashing face is shown for 400 ms and hidden for
// 400 ms.
const UINT kFlashMs = 400;
// Private messages posted by EditProc to this control and consumed in WindowProc: the first
// commits the in-place edit and the second cancels it.
const UINT WM_EDIT_COMMIT = WM_USER + 1;
const UINT WM_EDIT_CANCEL = WM_USER + 2;

// A null pointer becomes an empty string; otherwise the text is passed to gbk::Truncate with the
// byte limit (31 for names, 127 for signatures).
std::string Bounded(const char* text, size_t maxBytes) {
  return text ? gbk::Truncate(std::string(text), maxBytes) : std::string();
}

// The in-place editor takes Enter and Esc itself, also inside a dialog.
LRESULT CALLBACK EditProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // BeginEdit stores the EDIT class's original window procedure in GWLP_USERDATA; every message
  // that is not swallowed here is chained to it.
  WNDPROC old = reinterpret_cast<WNDPROC>(::GetWindowLongPtrA(hWnd, GWLP_USERDATA));
  // Answering DLGC_WANTALLKEYS keeps a parent dialog from treating Enter and Esc as its default or
  // cancel buttons.
  if (msg == WM_GETDLGCODE) return DLGC_WANTALLKEYS;
  if (msg == WM_KEYDOWN && (wParam == VK_RETURN || wParam == VK_ESCAPE)) {
    ::PostMessageA(::GetParent(hWnd), wParam == VK_RETURN ? WM_EDIT_COMMIT : WM_EDIT_CANCEL, 0, 0);
    return 0;
  }
  // The WM_CHAR that follows an Enter or Esc key-down is dropped, so the edit never receives it.
  if (msg == WM_CHAR && (wParam == '\r' || wParam == 27)) return 0;
  // Losing focus, for example by clicking elsewhere, commits. The focus loss caused by EndEdit's
  // own DestroyWindow also posts a commit, but EndEdit has already cleared m_hEdit and returns at
  // once.
  if (msg == WM_KILLFOCUS) ::PostMessageA(::GetParent(hWnd), WM_EDIT_COMMIT, 0, 0);
  return ::CallWindowProcA(old, hWnd, msg, wParam, lParam);
}

}  // namespace

BEGIN_MESSAGE_MAP(CUserTreeCtrl, CWnd)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_SIZE()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_LBUTTONDBLCLK()
  ON_WM_RBUTTONUP()
  ON_WM_MOUSEMOVE()
  ON_WM_MOUSELEAVE()
  ON_WM_MOUSEWHEEL()
  ON_WM_VSCROLL()
  ON_WM_KEYDOWN()
  ON_WM_GETDLGCODE()
  ON_WM_TIMER()
END_MESSAGE_MAP()

CUserTreeCtrl::CUserTreeCtrl() = default;

CUserTreeCtrl::~CUserTreeCtrl() {
  // Destroys the window here if the owner has not already done so.
  if (m_hWnd) DestroyWindow();
}

BOOL CUserTreeCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParent, UINT nID) {
  // CS_DBLCLKS is required for OnLButtonDblClk to receive double clicks at all.
  LPCTSTR cls = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW), nullptr, nullptr);
  return CWnd::Create(cls, "", dwStyle | WS_VSCROLL | WS_TABSTOP, rect, pParent, nID);
}

void CUserTreeCtrl::InitTreeCtrl(const char* programFolder, ITreeEventSink* sink) {
  m_faces.SetFolder(programFolder ? programFolder : "");
  m_pSink = sink;
}

void CUserTreeCtrl::Changed() {
  // Every mutation goes through this rebuild, even when the model call failed. A hover index past
  // the new end is dropped so that OnPaint does not highlight a stale row.
  m_rows = m_model.BuildRows();
  if (m_nHoverRow >= static_cast<int>(m_rows.size())) m_nHoverRow = -1;
  Relayout();
  UpdateFlashTimer();
  if (m_hWnd) Invalidate(FALSE);
}

bool CUserTreeCtrl::InsertGroupItem(const char* name, bool bEdit) {
  // Name arguments are limited to 31 bytes before the lookup, so they match the keys the model
  // stores.
  std::string group = Bounded(name, 31);
  bool inserted = m_model.InsertGroup(group);
  Changed();
  // The new node is found by name in the rebuilt rows. If its row is hidden, no edit starts; if
  // more than one row matches, the last one wins, because BeginEdit ends any earlier edit.
  if (inserted && bEdit) {
    for (size_t r = 0; r < m_rows.size(); ++r)
      if (m_rows[r].item < 0 && m_model.Groups()[m_rows[r].group].name == group) BeginEdit(static_cast<int>(r), 1);
  }
  return inserted;
}

bool CUserTreeCtrl::DeleteGroup(const char* name) {
  bool ok = m_model.DeleteGroup(Bounded(name, 31));
  Changed();
  return ok;
}

bool CUserTreeCtrl::UpdataGroupName(const char* oldName, const char* newName) {
  bool ok = m_model.RenameGroup(Bounded(oldName, 31), Bounded(newName, 31));
  Changed();
  return ok;
}

bool CUserTreeCtrl::HideGroupItem(const char* name) {
  bool ok = m_model.SetGroupHidden(Bounded(name, 31), true);
  Changed();
  return ok;
}

bool CUserTreeCtrl::ShowGroupItem(const char* name) {
  std::string group = Bounded(name, 31);
  // Because && short-circuits, the hidden flag is cleared only if clearing the suppressed flag
  // succeeded.
  bool ok = m_model.SetGroupSuppressed(group, false) && m_model.SetGroupHidden(group, false);
  Changed();
  return ok;
}

bool CUserTreeCtrl::ExpandGroupItem(const char* name) {
  bool ok = m_model.SetGroupExpanded(Bounded(name, 31), true);
  Changed();
  return ok;
}

bool CUserTreeCtrl::IsMayDeleteGroup(const char* name) const {
  std::string group = name ? name : "";
  int g = m_model.FindGroup(group);
  // Deletable only when the group exists, GroupOrderClass gives 1, and CountGroup reports a total
  // of zero items.
  if (g < 0 || GroupOrderClass(group) != 1) return false;
  int online = 0, total = 0;
  m_model.CountGroup(g, online, total);
  return total == 0;
}

tagUserTreeItem CUserTreeCtrl::MakeItem(const char* group, int64_t id, bool customFace, int face,
                                        const char* customFile, const char* nick, const char* remark,
                                        const char* signature, uint8_t status, bool flagA, bool flagB,
                                        bool isComment, uint32_t time) const {
  // The model's copy of the item starts from these limited strings; the flashing flag is left at
  // its default for callers to set.
  tagUserTreeItem it;
  it.group = Bounded(group, 31);
  it.id = id;
  it.customFace = customFace;
  it.face = face;
  it.customFaceFile = Bounded(customFile, 31);
  it.nickName = Bounded(nick, 31);
  it.remarkName = Bounded(remark, 31);
  it.signature = Bounded(signature, 127);
  it.status = status;
  it.flagA = flagA;
  it.flagB = flagB;
  it.isComment = isComment;
  it.time = time;
  return it;
}

bool CUserTreeCtrl::InsertItem(const char* group, int64_t id, bool customFace, int face, const char* customFile,
                               const char* nick, const char* remark, const char* signature, uint8_t status,
                               bool flagA, bool flagB, bool isComment, bool flash, uint32_t time) {
  tagUserTreeItem it = MakeItem(group, id, customFace, face, customFile, nick, remark, signature, status, flagA,
                                flagB, isComment, time);
  it.flashing = flash;
  m_model.InsertItem(it);
  Changed();
  return true;
}

bool CUserTreeCtrl::UpdateItem(int64_t id, bool customFace, int face, const char* customFile, const char* nick,
                               const char* remark, const char* signature, uint8_t status, bool flagA, bool flagB,
                               bool isComment, bool flash, uint32_t time) {
  // The group is passed empty because this update locates the item by id.
  tagUserTreeItem it = MakeItem("", id, customFace, face, customFile, nick, remark, signature, status, flagA, flagB,
                                isComment, time);
  bool ok = m_model.UpdateItem(it);
  // A true flash starts flashing only after a successful update; a false flash does not touch the
  // flash state.
  if (ok && flash) m_model.SetFlash(id, true);
  Changed();
  return ok;
}

bool CUserTreeCtrl::UpdataItem(int64_t id, const char* remark) {
  bool ok = m_model.SetRemark(id, Bounded(remark, 31));
  Changed();
  return ok;
}

bool CUserTreeCtrl::UpdataItemEmotion(int64_t id, const char* emotion) {
  bool ok = m_model.SetSignature(id, Bounded(emotion, 127));
  Changed();
  return ok;
}

bool CUserTreeCtrl::UpdataItemFace(int64_t id, const char* customFile) {
  bool ok = m_model.SetCustomFace(id, Bounded(customFile, 31));
  Changed();
  return ok;
}

bool CUserTreeCtrl::DeleteItem(int64_t id) {
  bool ok = m_model.DeleteItem(id);
  Changed();
  return ok;
}

bool CUserTreeCtrl::ModifyItem(int64_t id, const char* group) {
  bool ok = m_model.MoveItem(id, Bounded(group, 31));
  Changed();
  return ok;
}

bool CUserTreeCtrl::SetStatus(int64_t id, uint8_t status) {
  bool ok = m_model.SetStatus(id, status);
  Changed();
  return ok;
}

bool CUserTreeCtrl::SetFlash(int64_t id, bool flash) {
  bool ok = m_model.SetFlash(id, flash);
  Changed();
  return ok;
}

bool CUserTreeCtrl::SelectItem(int64_t id) {
  if (!m_model.FindItem(id)) return false;
  m_model.SetCurrent(id);
  Changed();
  // Scrolls only when the item's row is not fully visible, putting its top at the window's top.
  // For example, with a 200 px client, a scroll of 0 and a row top of 250, m_nScroll becomes 250
  // and Relayout then clamps it to the maximum.
  for (size_t r = 0; r < m_rows.size(); ++r) {
    if (m_rows[r].item < 0 || m_model.Items()[m_rows[r].item].id != id) continue;
    CRect client;
    GetClientRect(&client);
    int top = RowTop(static_cast<int>(r));
    if (top < m_nScroll || top + RowHeight(m_rows[r]) > m_nScroll + client.Height()) {
      m_nScroll = top;
      Relayout();
      Invalidate(FALSE);
    }
  }
  return true;
}

bool CUserTreeCtrl::SelectGroupItem(const char* name) {
  std::string group = Bounded(name, 31);
  if (m_model.FindGroup(group) < 0) return false;
  m_model.SetCurrentGroup(group);
  Changed();
  return true;
}

bool CUserTreeCtrl::Clear() {
  // A running edit is dropped without committing, because its row and item disappear with the
  // model's contents.
  EndEdit(false);
  m_model.Clear();
  m_nScroll = 0;
  Changed();
  return true;
}

void CUserTreeCtrl::Sort(EUserTreeSort sort) {
  m_model.SetSort(sort);
  Changed();
}

void CUserTreeCtrl::ShowOnline() {
  m_model.SetOnlineOnly(true);
  Changed();
}

void CUserTreeCtrl::ShowAll() {
  m_model.SetOnlineOnly(false);
  Changed();
}

void CUserTreeCtrl::SetIconType(int type) {
  // Any value other than 1 means small pictures.
  m_nIconType = type == 1 ? 1 : 0;
  Changed();
}

void CUserTreeCtrl::SetNameType(int type) {
  m_model.SetNameType(type);
  Changed();
}

bool CUserTreeCtrl::IsComment() const {
  const tagUserTreeItem* it = m_model.FindItem(m_model.GetCurrent());
  return it && it->isComment;
}

bool CUserTreeCtrl::GetCurItemText(int64_t& id, CString& text) const {
  // id is written even when the call then fails. With no current item, the text is the current
  // group's name, and the call fails only when that name is empty.
  id = m_model.GetCurrent();
  if (id != 0) {
    const tagUserTreeItem* it = m_model.FindItem(id);
    if (!it) return false;
    text = m_model.DisplayName(*it).c_str();
    return true;
  }
  if (m_model.GetCurrentGroup().empty()) return false;
  text = m_model.GetCurrentGroup().c_str();
  return true;
}

CString CUserTreeCtrl::GetCurItemGroupName() const {
  const tagUserTreeItem* it = m_model.FindItem(m_model.GetCurrent());
  return CString(it ? it->group.c_str() : m_model.GetCurrentGroup().c_str());
}

bool CUserTreeCtrl::ReNameCurItem(const char* text) {
  bool ok;
  if (m_model.GetCurrent() != 0)
    ok = m_model.SetRemark(m_model.GetCurrent(), Bounded(text, 31));
  else
    ok = m_model.RenameGroup(m_model.GetCurrentGroup(), Bounded(text, 31));
  // After a group rename succeeds, the current group is set to the new name so the selection
  // follows the renamed node.
  if (ok && m_model.GetCurrent() == 0) m_model.SetCurrentGroup(Bounded(text, 31));
  Changed();
  return ok;
}

int CUserTreeCtrl::RowHeight(const tagUserTreeRow& row) const {
  if (row.item < 0) return kGroupRowHeight;
  return m_nIconType == 1 ? kLargeRowHeight : kSmallRowHeight;
}

// Sums the heights of the rows above the given row. For example, a group row and then an item row
// with small pictures give RowTop(2) = 24 + 28 = 52. Indexes past the end give the total height.
int CUserTreeCtrl::RowTop(int row) const {
  int y = 0;
  for (int r = 0; r < row && r < static_cast<int>(m_rows.size()); ++r) y += RowHeight(m_rows[r]);
  return y;
}

void CUserTreeCtrl::Relayout() {
  if (!m_hWnd) return;
  CRect client;
  GetClientRect(&client);
  int total = RowTop(static_cast<int>(m_rows.size()));
  // The scroll range is limited to content minus window height. For example, 300 px of rows in a
  // 200 px client give maxScroll 100; the bar gets range 0..299 with a 200 px page, so its thumb
  // also stops at 100.
  int maxScroll = total > client.Height() ? total - client.Height() : 0;
  if (m_nScroll > maxScroll) m_nScroll = maxScroll;
  if (m_nScroll < 0) m_nScroll = 0;
  SCROLLINFO si = {sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, total > 0 ? total - 1 : 0,
                   static_cast<UINT>(client.Height()), m_nScroll, 0};
  ::SetScrollInfo(m_hWnd, SB_VERT, &si, TRUE);
}

// Converts a client y to a row by walking rows from -m_nScroll. For example, with a scroll of 10,
// row 0 spans -10..14 and row 1 spans 14..42, so y = 20 hits row 1. Points below the last row
// return all fields at -1.
CUserTreeCtrl::tagHit CUserTreeCtrl::HitTest(CPoint point) const {
  tagHit hit;
  int y = -m_nScroll;
  for (size_t r = 0; r < m_rows.size(); ++r) {
    int h = RowHeight(m_rows[r]);
    if (point.y >= y && point.y < y + h) {
      hit.row = static_cast<int>(r);
      hit.group = m_rows[r].group;
      hit.item = m_rows[r].item;
      return hit;
    }
    y += h;
  }
  return hit;
}

RECT CUserTreeCtrl::GetItemScreenRect(int64_t id) {
  RECT rc = {0, 0, 0, 0};
  CRect client;
  GetClientRect(&client);
  for (size_t r = 0; r < m_rows.size(); ++r) {
    if (m_rows[r].item < 0 || m_model.Items()[m_rows[r].item].id != id) continue;
    // The row rectangle is in client coordinates, with full width; MapWindowPoints converts its
    // two corners to screen coordinates for the sink.
    int top = RowTop(static_cast<int>(r)) - m_nScroll;
    rc = {0, top, client.Width(), top + RowHeight(m_rows[r])};
    ::MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<POINT*>(&rc), 2);
    break;
  }
  return rc;
}

void CUserTreeCtrl::UpdateFlashTimer() {
  if (!m_hWnd) return;
  // SetTimer with the same id replaces a running timer, so calling it on every change keeps a
  // single timer.
  if (m_model.AnyFlashing())
    SetTimer(kFlashTimer, kFlashMs, nullptr);
  else {
    KillTimer(kFlashTimer);
    // The phase is reset to shown so that faces are drawn once nothing flashes.
    m_bFlashOn = true;
  }
}

void CUserTreeCtrl::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent == kFlashTimer) {
    m_bFlashOn = !m_bFlashOn;
    Invalidate(FALSE);
  }
}

// OnPaint fills the whole client area itself, so skipping the erase avoids a white flash before
// each paint.
BOOL CUserTreeCtrl::OnEraseBkgnd(CDC*) { return TRUE; }

void CUserTreeCtrl::OnSize(UINT, int, int) {
  Relayout();
  Invalidate(FALSE);
}

void CUserTreeCtrl::OnPaint() {
  PAINTSTRUCT ps;
  HDC target = ::BeginPaint(m_hWnd, &ps);
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  // Draws into an off-screen bitmap and copies it in one BitBlt. The bitmap is at least 1x1
  // because a zero-sized client area cannot back a bitmap.
  HDC hdc = ::CreateCompatibleDC(target);
  HBITMAP buffer = ::CreateCompatibleBitmap(target, client.right > 0 ? client.right : 1,
                                            client.bottom > 0 ? client.bottom : 1);
  HGDIOBJ oldBuffer = ::SelectObject(hdc, buffer);
  ::FillRect(hdc, &client, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
  ::SetBkMode(hdc, TRANSPARENT);
  HGDIOBJ oldFont = ::SelectObject(hdc, ::GetStockObject(DEFAULT_GUI_FONT));

  int y = -m_nScroll;
  // Drawing stops at the first row below the client area, and rows that end above it are skipped
  // while still advancing y.
  for (size_t r = 0; r < m_rows.size() && y < client.bottom; ++r) {
    const tagUserTreeRow& row = m_rows[r];
    int h = RowHeight(row);
    if (y + h <= 0) {
      y += h;
      continue;
    }
    RECT rowRect = {0, y, client.right, y + h};
    // A group row counts as current only when no item is current and its name matches the current
    // group.
    bool current = row.item >= 0 ? m_model.Items()[row.item].id == m_model.GetCurrent()
                                 : (m_model.GetCurrent() == 0 &&
                                    m_model.Groups()[row.group].name == m_model.GetCurrentGroup());
    if (current || static_cast<int>(r) == m_nHoverRow) {
      HBRUSH fill = ::CreateSolidBrush(current ? RGB(200, 225, 250) : RGB(235, 243, 252));
      ::FillRect(hdc, &rowRect, fill);
      ::DeleteObject(fill);
    }
    tagRowText text = RowText(row, y, client.right);
    if (row.item < 0) {
      ::SetTextColor(hdc, RGB(30, 60, 110));
      ::DrawTextA(hdc, text.name.c_str(), -1, &text.nameRect, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    } else {
      const tagUserTreeItem& it = m_model.Items()[row.item];
      int size = FaceSize();
      int x = 8 + row.indent * 10;
      int top = y + (h - size) / 2;
      // During the off phase of the timer, a flashing item's face and presence mark are left out,
      // so they blink.
      if (!it.flashing || m_bFlashOn) {
        // Comment items always use face 0, are never faded, and get no presence mark. Other items
        // are faded when IsOnlinePresence rejects their status.
        HBITMAP face = m_faces.FaceBitmap(it.customFace, it.customFaceFile, it.isComment ? 0 : it.face);
        CFacePainter::Draw(hdc, face, x, top, size, !it.isComment && !IsOnlinePresence(it.status));
        if (!it.isComment) CFacePainter::DrawPresenceMark(hdc, x, top, size, it.status);
      }
      ::SetTextColor(hdc, RGB(0, 0, 0));
      // With large pictures, the name sits at the bottom of its upper-half rectangle and the
      // signature is drawn separately below it.
      UINT place = m_nIconType == 1 ? DT_BOTTOM : DT_VCENTER;
      ::DrawTextA(hdc, text.name.c_str(), -1, &text.nameRect, DT_SINGLELINE | place | DT_NOPREFIX | DT_END_ELLIPSIS);
      if (m_nIconType == 1) {
        ::SetTextColor(hdc, RGB(120, 120, 120));
        ::DrawTextA(hdc, it.signature.c_str(), -1, &text.signatureRect,
                    DT_SINGLELINE | DT_TOP | DT_NOPREFIX | DT_END_ELLIPSIS);
      }
    }
    y += h;
  }
  ::BitBlt(target, 0, 0, client.right, client.bottom, hdc, 0, 0, SRCCOPY);
  ::SelectObject(hdc, oldFont);
  ::SelectObject(hdc, oldBuffer);
  ::DeleteObject(buffer);
  ::DeleteDC(hdc);
  ::EndPaint(m_hWnd, &ps);
}

// Only the model's current selection changes, not the row list, so a repaint is enough and Changed
// is not called.
void CUserTreeCtrl::Select(const tagHit& hit) {
  if (hit.item >= 0)
    m_model.SetCurrent(m_model.Items()[hit.item].id);
  else if (hit.group >= 0)
    m_model.SetCurrentGroup(m_model.Groups()[hit.group].name);
  else
    m_model.SetCurrent(0);
  Invalidate(FALSE);
}

void CUserTreeCtrl::OnLButtonDown(UINT, CPoint point) {
  SetFocus();
  tagHit hit = HitTest(point);
  Select(hit);
  // Pressing on an item arms a possible drag and captures the mouse, so the button-up arrives even
  // outside the window. Pressing on a group row toggles its expansion.
  if (hit.item >= 0) {
    m_i64DragId = m_model.Items()[hit.item].id;
    m_ptDragStart = point;
    m_bDragging = false;
    SetCapture();
  } else if (hit.group >= 0) {
    const tagUserTreeGroup& g = m_model.Groups()[hit.group];
    m_model.SetGroupExpanded(g.name, !g.expanded);
    Changed();
  }
}

void CUserTreeCtrl::OnLButtonUp(UINT, CPoint point) {
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
  // The drag state is cleared before any sink call. Only a real drag (more than 4 px of movement)
  // dropped on a row with a group, whose group differs from the item's own, is reported. The
  // control does not move the item itself.
  int64_t id = m_i64DragId;
  bool dragging = m_bDragging;
  m_i64DragId = 0;
  m_bDragging = false;
  if (!dragging || !m_pSink) return;
  const tagUserTreeItem* it = m_model.FindItem(id);
  tagHit hit = HitTest(point);
  if (!it || hit.group < 0) return;
  std::string target = m_model.Groups()[hit.group].name;
  std::string source = it->group;
  if (target != source) m_pSink->OnItemMoved(id, target.c_str(), source.c_str());
}

void CUserTreeCtrl::OnLButtonDblClk(UINT, CPoint point) {
  tagHit hit = HitTest(point);
  if (hit.item >= 0 && m_pSink) m_pSink->OnItemOpen(m_model.Items()[hit.item].id, this);
}

void CUserTreeCtrl::OnRButtonUp(UINT, CPoint point) {
  tagHit hit = HitTest(point);
  Select(hit);
  if (!m_pSink) return;
  // A group row gets the group menu. An item row, or empty space (id 0), gets the item menu.
  if (hit.item < 0 && hit.group >= 0)
    m_pSink->OnGroupMenu(m_model.Groups()[hit.group].name.c_str(), this);
  else
    m_pSink->OnItemMenu(hit.item >= 0 ? m_model.Items()[hit.item].id : 0, this);
}

void CUserTreeCtrl::OnMouseMove(UINT nFlags, CPoint point) {
  // TrackMouseEvent is armed once per entry, so WM_MOUSELEAVE arrives; OnMouseLeave clears
  // m_bTracking so the next move arms it again.
  if (!m_bTracking) {
    TRACKMOUSEEVENT tme = {sizeof tme, TME_LEAVE, m_hWnd, 0};
    m_bTracking = ::TrackMouseEvent(&tme) != FALSE;
  }
  // A drag starts once the pointer is more than 4 px from the press point on either axis while the
  // left button is held.
  if (m_i64DragId != 0 && (nFlags & MK_LBUTTON) &&
      (abs(point.x - m_ptDragStart.x) > 4 || abs(point.y - m_ptDragStart.y) > 4))
    m_bDragging = true;
  tagHit hit = HitTest(point);
  if (hit.row != m_nHoverRow) {
    m_nHoverRow = hit.row;
    Invalidate(FALSE);
  }
  int64_t id = hit.item >= 0 ? m_model.Items()[hit.item].id : 0;
  // The sink hears of hover changes only: OnItemHover with the row's screen rectangle on entering
  // an item, and OnItemLeave on moving to a group row or empty space.
  if (id != m_i64Hover) {
    m_i64Hover = id;
    if (m_pSink && id != 0) {
      RECT rc = GetItemScreenRect(id);
      m_pSink->OnItemHover(id, &rc, this);
    } else if (m_pSink) {
      m_pSink->OnItemLeave();
    }
  }
}

void CUserTreeCtrl::OnMouseLeave() {
  m_bTracking = false;
  m_nHoverRow = -1;
  if (m_i64Hover != 0 && m_pSink) m_pSink->OnItemLeave();
  m_i64Hover = 0;
  Invalidate(FALSE);
}

BOOL CUserTreeCtrl::OnMouseWheel(UINT, short zDelta, CPoint) {
  // One wheel notch (zDelta 120) scrolls three small rows, 84 px, up; a negative delta scrolls
  // down. Relayout clamps the result.
  m_nScroll -= zDelta / WHEEL_DELTA * kSmallRowHeight * 3;
  Relayout();
  Invalidate(FALSE);
  return TRUE;
}

void CUserTreeCtrl::OnVScroll(UINT nSBCode, UINT, CScrollBar*) {
  // nTrackPos is read from GetScrollInfo because it carries the full 32-bit thumb position. A line
  // is one small row (28 px) and a page is nPage, which Relayout set to the client height.
  SCROLLINFO si = {sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
  ::GetScrollInfo(m_hWnd, SB_VERT, &si);
  switch (nSBCode) {
    case SB_LINEUP: m_nScroll -= kSmallRowHeight; break;
    case SB_LINEDOWN: m_nScroll += kSmallRowHeight; break;
    case SB_PAGEUP: m_nScroll -= static_cast<int>(si.nPage); break;
    case SB_PAGEDOWN: m_nScroll += static_cast<int>(si.nPage); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: m_nScroll = si.nTrackPos; break;
    default: return;
  }
  Relayout();
  Invalidate(FALSE);
}

// Arrow keys and characters reach OnKeyDown even when the control sits in a dialog.
UINT CUserTreeCtrl::OnGetDlgCode() { return DLGC_WANTARROWS | DLGC_WANTCHARS; }

void CUserTreeCtrl::OnKeyDown(UINT nChar, UINT, UINT) {
  int current = -1;
  // Finds the row index of the current selection the same way OnPaint marks it; with no match,
  // current stays -1.
  for (size_t r = 0; r < m_rows.size(); ++r) {
    const tagUserTreeRow& row = m_rows[r];
    bool match = row.item >= 0 ? m_model.Items()[row.item].id == m_model.GetCurrent()
                               : (m_model.GetCurrent() == 0 &&
                                  m_model.Groups()[row.group].name == m_model.GetCurrentGroup());
    if (match) current = static_cast<int>(r);
  }
  if (nChar == VK_UP || nChar == VK_DOWN) {
    // With nothing current, either arrow selects row 0; at the first or last row, the key does
    // nothing.
    int next = current < 0 ? 0 : current + (nChar == VK_UP ? -1 : 1);
    if (next < 0 || next >= static_cast<int>(m_rows.size())) return;
    tagHit hit;
    hit.row = next;
    hit.group = m_rows[next].group;
    hit.item = m_rows[next].item;
    Select(hit);
  } else if (nChar == VK_RETURN && current >= 0 && m_rows[current].item >= 0 && m_pSink) {
    m_pSink->OnItemOpen(m_model.Items()[m_rows[current].item].id, this);
  } else if (nChar == VK_F2 && current >= 0) {
    // F2 edits the current row: kind 3 for an item (remark) and kind 2 for a group. EndEdit treats
    // any kind other than 3 as a group rename.
    BeginEdit(current, m_rows[current].item >= 0 ? 3 : 2);
  }
}

void CUserTreeCtrl::BeginEdit(int row, uint8_t kind) {
  // Only one editor exists at a time; a running edit is dropped without committing.
  EndEdit(false);
  if (!m_hWnd || row < 0 || row >= static_cast<int>(m_rows.size())) return;
  const tagUserTreeRow& r = m_rows[row];
  if (r.item >= 0) {
    const tagUserTreeItem& it = m_model.Items()[r.item];
    m_strEditOld = m_model.DisplayName(it);
    m_i64EditId = it.id;
  } else {
    m_strEditOld = m_model.Groups()[r.group].name;
    m_i64EditId = 0;
  }
  m_byEditKind = kind;
  int top = RowTop(row) - m_nScroll;
  CRect client;
  GetClientRect(&client);
  // The editor covers the row, inset 20 px on the left, 4 px on the right and 2 px top and bottom,
  // at the row's current scrolled position.
  m_hEdit = ::CreateWindowExA(0, "EDIT", m_strEditOld.c_str(), WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL,
                              20, top + 2, client.Width() - 24, RowHeight(r) - 4, m_hWnd, nullptr,
                              ::GetModuleHandleA(nullptr), nullptr);
  if (!m_hEdit) return;
  ::SendMessageA(m_hEdit, WM_SETFONT, reinterpret_cast<WPARAM>(::GetStockObject(DEFAULT_GUI_FONT)), FALSE);
  ::SendMessageA(m_hEdit, EM_LIMITTEXT, 31, 0);
  ::SetWindowLongPtrA(m_hEdit, GWLP_USERDATA,
                      ::SetWindowLongPtrA(m_hEdit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(EditProc)));
  ::SendMessageA(m_hEdit, EM_SETSEL, 0, -1);
  ::SetFocus(m_hEdit);
}

void CUserTreeCtrl::EndEdit(bool commit) {
  if (!m_hEdit) return;
  HWND edit = m_hEdit;
  // m_hEdit is cleared before DestroyWindow, so a re-entrant EndEdit returns early.
  m_hEdit = nullptr;  // the kill-focus of the destroyed editor finds no edit
  char text[64] = {0};
  ::GetWindowTextA(edit, text, sizeof text);
  ::DestroyWindow(edit);
  // The text is cut again to 31 bytes. A cancel, or a commit that leaves the text unchanged, only
  // repaints, and the sink is not told.
  std::string newText = gbk::Truncate(text, 31);
  if (!commit || newText == m_strEditOld) {
    Invalidate(FALSE);
    return;
  }
  bool applied;
  // m_strEditOld holds the displayed name for an item and the group key for a group node, and it
  // is reported to the sink as the old name.
  if (m_byEditKind == 3)
    applied = m_model.SetRemark(m_i64EditId, newText);
  else
    applied = m_model.RenameGroup(m_strEditOld, newText);
  Changed();
  // The owner decides whether the name is acceptable and may undo it.
  if (applied && m_pSink) m_pSink->OnItemRenamed(m_byEditKind, newText.c_str(), m_strEditOld.c_str(), m_i64EditId);
}

// What a row says and where: a group node its name and counts, an item its
// name (with the signature after it when the pictures are small, under it
// when they are large).
CUserTreeCtrl::tagRowText CUserTreeCtrl::RowText(const tagUserTreeRow& row, int y, int width) const {
  tagRowText text;
  int h = RowHeight(row);
  if (row.item < 0) {
    const tagUserTreeGroup& g = m_model.Groups()[row.group];
    int online = 0, total = 0;
    m_model.CountGroup(row.group, online, total);
    char counts[32];
    wsprintfA(counts, " (%d/%d)", online, total);
    // For example, an expanded group "Friends" with 3 of 10 items online reads "- Friends (3/10)";
    // a collapsed one starts with "+ ".
    text.name = std::string(g.expanded ? "- " : "+ ") + g.name + counts;
    text.nameRect = RECT{6, y, width - 2, y + h};
    return text;
  }
  const tagUserTreeItem& it = m_model.Items()[row.item];
  // Text starts after the indent and the face. At indent 0 that is 8 + 22 + 6 = 36 px with small
  // pictures and 8 + 40 + 6 = 54 px with large ones.
  int textX = 8 + row.indent * 10 + FaceSize() + 6;
  text.name = m_model.DisplayName(it);
  if (m_nIconType == 1) {
    // With large pictures and h = 48 at y = 0, the name takes y 4..24 and the signature takes y
    // 26..46.
    text.nameRect = RECT{textX, y + 4, width - 2, y + h / 2};
    text.signatureRect = RECT{textX, y + h / 2 + 2, width - 2, y + h - 2};
  } else {
    if (!it.signature.empty()) text.name += "  " + it.signature;
    text.nameRect = RECT{textX, y, width - 2, y + h};
  }
  return text;
}

// The rows in view, as drawn: names cut with an ellipsis fit by design.
void CUserTreeCtrl::ReportParts(std::vector<tagAfxDrawnPart>& parts) const {
  // Uses the same row walk as OnPaint but reports only rows fully inside the client area.
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  HFONT font = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
  int y = -m_nScroll;
  for (size_t r = 0; r < m_rows.size() && y < client.bottom; ++r) {
    int h = RowHeight(m_rows[r]);
    if (y >= 0 && y + h <= client.bottom) {
      tagRowText text = RowText(m_rows[r], y, client.right);
      SIZE size = AfxMeasureText(font, text.name.c_str());
      // The measured size is clamped to the name rectangle, so a name cut with an ellipsis is
      // reported as fitting its rectangle.
      size.cx = std::min<LONG>(size.cx, text.nameRect.right - text.nameRect.left);
      size.cy = std::min<LONG>(size.cy, text.nameRect.bottom - text.nameRect.top);
      parts.push_back(tagAfxDrawnPart{text.nameRect, CString(text.name), size});
    }
    y += h;
  }
}

LRESULT CUserTreeCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // These are the private commit and cancel messages posted by EditProc.
  if (message == WM_EDIT_COMMIT || message == WM_EDIT_CANCEL) {
    EndEdit(message == WM_EDIT_COMMIT);
    return 0;
  }
  // For the layout probe message, wParam points to the caller's vector of drawn parts; returning 1
  // tells the caller it was filled.
  if (message == AfxLayoutPartsMessage() && wParam) {
    ReportParts(*reinterpret_cast<std::vector<tagAfxDrawnPart>*>(wParam));
    return 1;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}
