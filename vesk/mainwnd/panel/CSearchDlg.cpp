/*
 * A search result tree and the dialog holding it. The tree paints itself off-screen: each row gets
 * hover and selection shading, an expand glyph before parent or root rows, and a 20 by 20 picture
 * when its record has one; rows are kept in m_records, which owns each picture. Clicking a row or
 * pressing Enter on the current row posts WM_SELECT_USER with the row's id to the notify window.
 * The dialog fills the tree from search entries, using each owner's face picture.
 */
#include "CSearchDlg.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdio>

#include "FaceRules.h"
#include "OrnalSkin.h"
#include "PictureFile.h"
#include "ProgramFolder.h"

namespace {

// wParam carries the low 32 bits of the chosen id, lParam is 1 for Enter and 0 for a click.
const UINT WM_SELECT_USER = WM_USER + 250;

bool FileExists(const std::string& path) {
  // Directories count as missing.
  DWORD attributes = ::GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

HFONT MakeFont(int weight) {
  return ::CreateFontA(-12, 0, 0, 0, weight, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, PROOF_QUALITY, FF_SWISS, "\xCB\xCE\xCC\xE5");  // 宋体
}

void Fill(HDC dc, const RECT& rc, COLORREF colour) {
  // A brush per call, released at once.
  HBRUSH brush = ::CreateSolidBrush(colour);
  ::FillRect(dc, &rc, brush);
  ::DeleteObject(brush);
}

}  // namespace

// Both fonts live as long as the tree and are deleted in its destructor.
CSearchTreeCtrl::CSearchTreeCtrl() : m_hBold(MakeFont(FW_BOLD)), m_hNormal(MakeFont(FW_NORMAL)) {}

CSearchTreeCtrl::~CSearchTreeCtrl() {
  for (auto& r : m_records)
    if (r.second.picture) ::DeleteObject(r.second.picture);
  if (m_hGlyphs) ::ImageList_Destroy(m_hGlyphs);
  ::DeleteObject(m_hBold);
  ::DeleteObject(m_hNormal);
}

void CSearchTreeCtrl::Prepare() {
  SetItemHeight(25);
  m_nRowHeight = 25;
  // The glyph goes left of the text. With lines at root alone the control
  // gives root rows no indent (it ignores that style without lines or
  // buttons), so the glyph would fall left of the window; with buttons it
  // keeps one indent before every root row. The control never draws the
  // buttons: the tree paints itself.
  ModifyStyle(0, TVS_HASBUTTONS);
  // 11 is the glyph list's width; e.g. with a gap of 4 the indent is raised to at least 15, and
  // never lowered.
  UINT room = static_cast<UINT>(11 + m_nGap);
  if (static_cast<UINT>(SendMessage(TVM_GETINDENT)) < room) SetIndent(room);
}

void CSearchTreeCtrl::SetGlyphs(UINT collapsedBitmap, UINT expandedBitmap, COLORREF mask) {
  HINSTANCE module = AfxFindResourceHandle(MAKEINTRESOURCEA(collapsedBitmap), RT_BITMAP);
  HBITMAP collapsed = ::LoadBitmapA(module, MAKEINTRESOURCEA(collapsedBitmap));
  HBITMAP expanded = ::LoadBitmapA(module, MAKEINTRESOURCEA(expandedBitmap));
  BITMAP a = {}, b = {};
  // Glyphs are used only when both bitmaps load and have the same size; otherwise m_hGlyphs is
  // left as it was and no glyph is drawn while it is null.
  bool ok = collapsed && expanded && ::GetObjectA(collapsed, sizeof a, &a) && ::GetObjectA(expanded, sizeof b, &b) &&
            a.bmWidth == b.bmWidth && a.bmHeight == b.bmHeight;
  if (ok) {
    m_nGlyphWidth = a.bmWidth;
    m_nGlyphHeight = a.bmHeight;
    // Image 0 is the collapsed glyph and image 1 the expanded one, picked by TVIS_EXPANDED when
    // painting.
    m_hGlyphs = ::ImageList_Create(11, 11, ILC_COLOR24 | ILC_MASK, 2, 2);
    ::ImageList_AddMasked(m_hGlyphs, collapsed, mask);
    ::ImageList_AddMasked(m_hGlyphs, expanded, mask);
  }
  // The loaded bitmaps are released on every path.
  if (collapsed) ::DeleteObject(collapsed);
  if (expanded) ::DeleteObject(expanded);
}

void CSearchTreeCtrl::StoreRecord(HTREEITEM item, int64_t id, HBITMAP picture, COLORREF colour) {
  TreeItemRecord record;
  record.item = item;
  record.id = id;
  record.picture = picture;
  // The transparent colour is recorded only with a picture.
  if (picture) record.transparent = colour;
  auto old = m_records.find(item);
  // A record for the same item is replaced and its picture freed, since the record owns it.
  if (old != m_records.end() && old->second.picture) ::DeleteObject(old->second.picture);
  m_records[item] = record;
}

HTREEITEM CSearchTreeCtrl::InsertResourceItem(HTREEITEM parent, const char* text, int64_t id, UINT bitmap,
                                              COLORREF colour) {
  HTREEITEM item = InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE, text, 0, 1, 0, 0, 0, parent, TVI_LAST);
  if (!item) return item;
  HBITMAP picture = nullptr;
  if (bitmap) {
    HINSTANCE module = AfxFindResourceHandle(MAKEINTRESOURCEA(bitmap), RT_BITMAP);
    picture = static_cast<HBITMAP>(
        ::LoadImageA(module, MAKEINTRESOURCEA(bitmap), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
  }
  // A record is stored even without a bitmap, so the row can still be chosen.
  StoreRecord(item, id, picture, colour);
  return item;
}

HTREEITEM CSearchTreeCtrl::InsertFileItem(HTREEITEM parent, const char* text, int64_t id, const std::string& path,
                                          COLORREF colour) {
  HTREEITEM item = InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE, text, 0, 1, 0, 0, 0, parent, TVI_LAST);
  // Without the picture file the row gets no record, so Choose ignores it and no picture is drawn.
  if (!item || !FileExists(path)) return item;
  StoreRecord(item, id, panel::LoadPictureFile(path), colour);
  return item;
}

const CSearchTreeCtrl::TreeItemRecord* CSearchTreeCtrl::FindRecord(HTREEITEM item) const {
  auto it = item ? m_records.find(item) : m_records.end();
  return it == m_records.end() ? nullptr : &it->second;
}

void CSearchTreeCtrl::DeleteAll() {
  for (auto& r : m_records)
    if (r.second.picture) ::DeleteObject(r.second.picture);
  m_records.clear();
  // Marked and hovered rows are forgotten before the items go; the window check lets this run
  // before the control exists.
  m_hCurrent = m_hHover = nullptr;
  if (m_hWnd) DeleteAllItems();
}

void CSearchTreeCtrl::SelectFirst() {
  m_hCurrent = GetRootItem();
  if (m_hCurrent) SelectItem(m_hCurrent);
  ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_NOERASE);
}

void CSearchTreeCtrl::Choose(HTREEITEM item, bool enter) {
  const TreeItemRecord* record = FindRecord(item);
  if (!record || !m_pNotify) return;
  m_pNotify->PostMessage(WM_SELECT_USER, static_cast<WPARAM>(static_cast<uint32_t>(record->id)), enter ? 1 : 0);
}

BOOL CSearchTreeCtrl::PreTranslateMessage(MSG* pMsg) {
  // Only key presses on this tree with a current row are handled here.
  if (pMsg->message != WM_KEYDOWN || pMsg->hwnd != m_hWnd || !m_hCurrent) return CTreeCtrl::PreTranslateMessage(pMsg);
  // Enter posts the choice and still goes on to the repaint and the default handling.
  if (pMsg->wParam == VK_RETURN) Choose(m_hCurrent, true);
  // Up and down move among siblings only and are swallowed, so the control's own navigation does
  // not run; at either end the current row stays.
  if (pMsg->wParam == VK_UP || pMsg->wParam == VK_DOWN) {
    HTREEITEM next = pMsg->wParam == VK_UP ? GetPrevSiblingItem(m_hCurrent) : GetNextSiblingItem(m_hCurrent);
    if (next) {
      m_hCurrent = next;
      SelectItem(next);
    }
    ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_NOERASE);
    return TRUE;
  }
  // A key (not a paint, which would start over) repaints the marked row.
  ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_NOERASE);
  return CTreeCtrl::PreTranslateMessage(pMsg);
}

void CSearchTreeCtrl::Metrics() {
  ::GetClientRect(m_hWnd, &m_client);
  SCROLLINFO info = {sizeof info, SIF_RANGE | SIF_POS, 0, 0, 0, 0, 0};
  if (::GetScrollInfo(m_hWnd, SB_HORZ, &info) && info.nMax > 0) {
    // With a horizontal scroll range, rows start at minus the scroll position and span the wider
    // of range and client; e.g. position 30, maximum 299 and a 200-pixel client give origin -30
    // and width 300.
    m_nOrigin = -info.nPos;
    m_nWidth = std::max<int>(info.nMax + 1, m_client.right - m_client.left);
  } else {
    m_nOrigin = m_client.left;
    m_nWidth = m_client.right - m_client.left;
  }
}

void CSearchTreeCtrl::Paint() {
  PAINTSTRUCT ps;
  HDC paint = ::BeginPaint(m_hWnd, &ps);
  HDC dc = ::CreateCompatibleDC(paint);
  // Rows are drawn on a client-sized bitmap and copied to the window in one blit.
  HBITMAP bitmap = ::CreateCompatibleBitmap(paint, m_client.right - m_client.left, m_client.bottom - m_client.top);
  HGDIOBJ oldBitmap = ::SelectObject(dc, bitmap);
  Fill(dc, m_client, RGB(255, 255, 255));
  // Selection shading shows only while the tree has the focus or has the show-selection-always
  // style.
  bool focus = ::GetFocus() == m_hWnd || (GetStyle() & TVS_SHOWSELALWAYS);
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, RGB(0, 0, 0));
  for (HTREEITEM item = GetFirstVisibleItem(); item; item = GetNextVisibleItem(item)) {
    UINT state = GetItemState(item, TVIS_SELECTED | TVIS_EXPANDED);
    // Parents and root rows are shaded in greys; other rows get a stronger fill when marked.
    bool top = ItemHasChildren(item) || !GetParentItem(item);
    bool marked = (state & TVIS_SELECTED) && focus;
    RECT text;
    if (!GetItemRect(item, &text, TRUE)) continue;
    // Rows below the client area end the loop.
    if (text.top >= m_client.bottom) break;
    const TreeItemRecord* record = FindRecord(item);
    // The row spans the whole scrolled width and stops a pixel short of the next row.
    RECT row = {m_nOrigin, text.top, m_nOrigin + m_nWidth, text.bottom - 1};
    if (top) {
      if (marked) Fill(dc, row, 0xEEEEEE);
      else if (item == m_hHover) Fill(dc, row, 0xF8F8F8);
    } else {
      if (marked) Fill(dc, row, 0xDE6F0B);
      else if (item == m_hHover) Fill(dc, row, 0xEEEEEE);
    }
    if (top && m_hGlyphs)
      ::ImageList_Draw(m_hGlyphs, (state & TVIS_EXPANDED) ? 1 : 0, dc, text.left - m_nGlyphWidth - m_nGap,
                       text.top + (text.bottom - text.top - m_nGlyphHeight) / 2, ILD_TRANSPARENT);
    if (record && record->picture) {
      BITMAP info = {};
      ::GetObjectA(record->picture, sizeof info, &info);
      // The picture is stretched to 20 by 20; with 25-pixel rows it sits at the row top, since (25
      // - 24) / 2 is 0. The text then moves right by the bitmap's own width plus the gap.
      HDC pic = ::CreateCompatibleDC(dc);
      HGDIOBJ oldPic = ::SelectObject(pic, record->picture);
      ::TransparentBlt(dc, text.left, text.top + (text.bottom - text.top - 24) / 2, 20, 20, pic, 0, 0, info.bmWidth,
                       info.bmHeight, RGB(255, 255, 255));
      ::SelectObject(pic, oldPic);
      ::DeleteDC(pic);
      text.left += info.bmWidth + m_nGap;
    }
    text.top += 1;
    text.bottom -= 1;
    text.right = m_client.right;
    // Rows without a parent use the bold font.
    HGDIOBJ oldFont = ::SelectObject(dc, GetParentItem(item) ? m_hNormal : m_hBold);
    CString label = GetItemText(item);
    SIZE size = {};
    ::GetTextExtentPoint32A(dc, label, label.GetLength(), &size);
    // Centres the text in the row less one pixel each side; e.g. a 23-pixel box and 12-pixel text
    // move it down 5.
    text.top += (text.bottom - text.top - size.cy) / 2;
    ::DrawTextA(dc, label, -1, &text, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
    ::SelectObject(dc, oldFont);
  }
  ::BitBlt(paint, m_client.left, m_client.top, m_client.right - m_client.left, m_client.bottom - m_client.top, dc, 0,
           0, SRCCOPY);
  ::SelectObject(dc, oldBitmap);
  ::DeleteObject(bitmap);
  ::DeleteDC(dc);
  ::EndPaint(m_hWnd, &ps);
}

LRESULT CSearchTreeCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      Metrics();
      Paint();
      return 0;
    case WM_ERASEBKGND:
      // Paint fills the whole client area, so skipping the erase avoids flicker.
      return TRUE;
    case WM_SIZE: {
      // The control resizes first so Metrics reads the new client size and scroll range.
      LRESULT result = CTreeCtrl::WindowProc(message, wParam, lParam);
      Metrics();
      return result;
    }
    case WM_MOUSEMOVE: {
      LRESULT result = CTreeCtrl::WindowProc(message, wParam, lParam);
      TVHITTESTINFO hit = {{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))}, 0, nullptr};
      HTREEITEM item = HitTest(&hit);
      // Repaints only when the hovered row changes; leaving all rows keeps the last hover.
      if (item && item != m_hHover) {
        m_hHover = item;
        ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_NOERASE);
      }
      return result;
    }
    case WM_LBUTTONDOWN: {
      TVHITTESTINFO hit = {{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))}, 0, nullptr};
      // The choice is posted before the control handles the click itself.
      Choose(HitTest(&hit), false);
      break;
    }
    default:
      break;
  }
  return CTreeCtrl::WindowProc(message, wParam, lParam);
}

void CSearchDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  // Binds the dialog's tree control to m_tree.
  DDX_Control(pDX, IDC_SEARCH_TREE, m_tree);
}

BOOL CSearchDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_tree.Prepare();
  m_strFolder = panel::ProgramFolder();
  dsSkinWindowEx(m_hWnd, SKIN_KIND_DIALOG, "nomaxdialog", 1);
  // Choices go to the dialog's parent.
  m_tree.SetNotifyWnd(GetParent());
  // The glyph bitmaps (shared with the message manager's tree) keep their
  // surroundings in magenta; white would leave a magenta frame round them.
  m_tree.SetGlyphs(228, 229, RGB(255, 0, 255));
  Clear();
  m_bInitialised = true;
  return TRUE;
}

void CSearchDlg::AddResult(const SearchResultEntry& entry) {
  char text[128];
  // The row reads name(id), e.g. name(10001); snprintf cuts it at 127 characters.
  snprintf(text, sizeof text, "%s(%lld)", entry.name.c_str(), static_cast<long long>(entry.userId));
  std::string path = faces::FaceFilePath(m_strFolder, entry.customFace != 0, entry.customFile, entry.face, FileExists);
  m_tree.InsertFileItem(TVI_ROOT, text, entry.userId, path, RGB(255, 255, 255));
}

void CSearchDlg::FitTree() {
  if (!m_tree.m_hWnd) return;
  CRect client;
  GetClientRect(&client);
  // The tree fills the whole client area; nothing happens before it is bound.
  m_tree.MoveWindow(&client, TRUE);
}

void CSearchDlg::Activate() {
  m_tree.SetFocus();
  // Focus comes first, since the first row is shaded as marked only while the tree has it.
  m_tree.SelectFirst();
}
