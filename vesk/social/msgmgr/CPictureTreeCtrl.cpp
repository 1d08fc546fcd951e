/*
 * Draws a tree control entirely itself, with double buffering. OnPaint first recomputes
 * m_paintRect, the whole scrolled content in client coordinates. It fills an off-screen canvas
 * with the stretched background or a plain fill. PaintItems then draws each visible item's
 * separator line, glyph, picture and text onto that canvas, and the canvas is copied to the
 * screen. Item pictures live in m_items, keyed by HTREEITEM. Each entry, its bitmap, the glyph
 * list, the background and both fonts are owned here and freed in the destructor.
 */
#include "CPictureTreeCtrl.h"

#include <algorithm>

namespace {

const COLORREF kLineColour = RGB(235, 235, 235);
const COLORREF kSelectionColour = RGB(11, 111, 222);

// A height of -12 asks GDI for a 12-unit character height rather than cell height. Each call makes
// its own font, which is deleted separately.
HFONT MakeFont() {
  return ::CreateFontA(-12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, GB2312_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, PROOF_QUALITY, FF_SWISS, "宋体");
}

// An id of 0 yields null without touching the resources.
HBITMAP LoadResourceBitmap(UINT id) {
  if (!id) return nullptr;
  return static_cast<HBITMAP>(::LoadImageA(AfxGetResourceHandle(), MAKEINTRESOURCEA(id), IMAGE_BITMAP, 0, 0, 0));
}

HBITMAP LoadFileBitmap(const char* path) {
  // A null or empty path, or a file that does not exist, yields null before LoadImageA is tried.
  if (!path || !*path || ::GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES) return nullptr;
  return static_cast<HBITMAP>(::LoadImageA(nullptr, path, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
}

SIZE BitmapSize(HBITMAP bitmap) {
  BITMAP bm = {};
  SIZE size = {0, 0};
  // Gives 0x0 for a null bitmap or a failed query. SetGlyphs relies on this to reject a missing
  // bitmap.
  if (bitmap && ::GetObjectA(bitmap, sizeof bm, &bm)) size = {bm.bmWidth, bm.bmHeight};
  return size;
}

}  // namespace

BEGIN_MESSAGE_MAP(CPictureTreeCtrl, CTreeCtrl)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_SIZE()
END_MESSAGE_MAP()

CPictureTreeCtrl::CPictureTreeCtrl() : m_hGroupFont(MakeFont()), m_hItemFont(MakeFont()) {}

CPictureTreeCtrl::~CPictureTreeCtrl() {
  if (m_hBk) ::DeleteObject(m_hBk);
  if (m_hGlyphs) ImageList_Destroy(m_hGlyphs);
  for (auto& entry : m_items) {
    if (entry.second->bitmap) ::DeleteObject(entry.second->bitmap);
    delete entry.second;
  }
  m_items.clear();
  if (m_hGroupFont) ::DeleteObject(m_hGroupFont);
  if (m_hItemFont) ::DeleteObject(m_hItemFont);
}

void CPictureTreeCtrl::PreSubclassWindow() {
  CTreeCtrl::PreSubclassWindow();
  // m_nItemHeight (25) becomes the control's row height. UpdatePaintArea also uses it to turn
  // scroll positions into pixels.
  SetItemHeight(static_cast<SHORT>(m_nItemHeight));
}

bool CPictureTreeCtrl::SetGlyphs(UINT collapsedId, UINT expandedId, COLORREF mask) {
  HBITMAP collapsed = LoadResourceBitmap(collapsedId), expanded = LoadResourceBitmap(expandedId);
  SIZE a = BitmapSize(collapsed), b = BitmapSize(expanded);
  // Both bitmaps must load and have equal sizes. Otherwise the old glyph list stays untouched.
  bool ok = collapsed && expanded && a.cx == b.cx && a.cy == b.cy;
  if (ok) {
    if (m_hGlyphs) ImageList_Destroy(m_hGlyphs);
    m_nGlyphWidth = a.cx;
    m_nGlyphHeight = a.cy;
    // Image 0 is the collapsed glyph and image 1 the expanded one, the indexes PaintItems picks by
    // TVIS_EXPANDED.
    m_hGlyphs = ImageList_Create(11, 11, ILC_COLOR24 | ILC_MASK, 0, 2);
    ImageList_AddMasked(m_hGlyphs, collapsed, mask);
    ImageList_AddMasked(m_hGlyphs, expanded, mask);
  }
  // ImageList_AddMasked copies the images, so the loaded bitmaps are freed whether or not they
  // were added.
  if (collapsed) ::DeleteObject(collapsed);
  if (expanded) ::DeleteObject(expanded);
  return ok;
}

bool CPictureTreeCtrl::SetBkBitmap(UINT bitmapId) {
  HBITMAP bk = LoadResourceBitmap(bitmapId);
  if (!bk) return false;
  // The old background is freed only once the new one has loaded, so a failed load keeps the old
  // one.
  if (m_hBk) ::DeleteObject(m_hBk);
  m_hBk = bk;
  return true;
}

bool CPictureTreeCtrl::SetBkBitmap(const char* bitmapPath) {
  HBITMAP bk = LoadFileBitmap(bitmapPath);
  if (!bk) return false;
  if (m_hBk) ::DeleteObject(m_hBk);
  m_hBk = bk;
  return true;
}

// Replaces any earlier entry for the item and frees its bitmap. An entry is kept even for a null
// bitmap, and then the transparent colour stays at its white default.
void CPictureTreeCtrl::StorePicture(HTREEITEM item, HBITMAP bitmap, COLORREF colour) {
  auto found = m_items.find(item);
  if (found != m_items.end()) {
    if (found->second->bitmap) ::DeleteObject(found->second->bitmap);
    delete found->second;
    m_items.erase(found);
  }
  auto* picture = new tagItemPicture;
  picture->item = item;
  picture->bitmap = bitmap;
  if (bitmap) picture->transparent = colour;
  m_items[item] = picture;
}

HTREEITEM CPictureTreeCtrl::InsertPictureItem(HTREEITEM parent, const char* text, UINT bitmapId, COLORREF colour) {
  // Image indexes 0 and 1 are given, though PaintItems draws its own glyphs. A null text becomes
  // empty and a null parent means the root.
  HTREEITEM item = InsertItem(text ? text : "", 0, 1, parent ? parent : TVI_ROOT, TVI_LAST);
  // An entry is stored even for id 0, so SetItemBitmap can give this item a picture later.
  if (item) StorePicture(item, LoadResourceBitmap(bitmapId), colour);
  return item;
}

HTREEITEM CPictureTreeCtrl::InsertFileItem(HTREEITEM parent, const char* text, const char* bitmapPath,
                                           COLORREF colour) {
  HTREEITEM item = InsertItem(text ? text : "", 0, 1, parent ? parent : TVI_ROOT, TVI_LAST);
  if (!item) return nullptr;
  // No entry is stored when the file fails to load, so SetItemBitmap and SetItemBitmapFile later
  // return false for this item.
  if (HBITMAP bitmap = LoadFileBitmap(bitmapPath)) StorePicture(item, bitmap, colour);
  return item;
}

bool CPictureTreeCtrl::SetItemBitmap(HTREEITEM item, UINT bitmapId) {
  auto found = m_items.find(item);
  // An item without an entry fails without loading anything.
  HBITMAP bitmap = found == m_items.end() ? nullptr : LoadResourceBitmap(bitmapId);
  if (!bitmap) return false;
  if (found->second->bitmap) ::DeleteObject(found->second->bitmap);
  found->second->bitmap = bitmap;
  Invalidate();
  return true;
}

bool CPictureTreeCtrl::SetItemBitmapFile(HTREEITEM item, const char* bitmapPath) {
  auto found = m_items.find(item);
  HBITMAP bitmap = found == m_items.end() ? nullptr : LoadFileBitmap(bitmapPath);
  if (!bitmap) return false;
  if (found->second->bitmap) ::DeleteObject(found->second->bitmap);
  found->second->bitmap = bitmap;
  Invalidate();
  return true;
}

const CPictureTreeCtrl::tagItemPicture* CPictureTreeCtrl::FindItemPicture(HTREEITEM item) const {
  auto found = m_items.find(item);
  return found == m_items.end() ? nullptr : found->second;
}

// Horizontally: at scroll position 30 with nMax 399 and a 300-pixel client, left is -30 and right
// is -30 + max(300, 400) = 370.
void CPictureTreeCtrl::UpdatePaintArea() {
  CRect client;
  GetClientRect(&client);
  m_paintRect = client;
  SCROLLINFO h = {sizeof h, SIF_ALL, 0, 0, 0, 0, 0};
  if (::GetScrollInfo(m_hWnd, SB_HORZ, &h)) {
    m_paintRect.left = -h.nPos;
    m_paintRect.right = m_paintRect.left + std::max<int>(client.Width(), h.nMax + 1);
  }
  SCROLLINFO v = {sizeof v, SIF_ALL, 0, 0, 0, 0, 0};
  if (::GetScrollInfo(m_hWnd, SB_VERT, &v)) {
    // Vertically: with nPos 2, nMax 9 and rows 25 high, top is -50. Bottom is -50 + max(client
    // height, 11 * 26).
    int maximum = v.nMin == 0 && v.nMax == 100 ? 0 : v.nMax;  // 0..100: no range in fact
    m_paintRect.top = -v.nPos * m_nItemHeight;
    m_paintRect.bottom = m_paintRect.top + std::max<int>(client.Height(), (maximum + 2) * (m_nItemHeight + 1));
  }
}

void CPictureTreeCtrl::OnSize(UINT nType, int cx, int cy) {
  CTreeCtrl::OnSize(nType, cx, cy);
  UpdatePaintArea();
}

// Erasing is skipped because OnPaint covers the whole client from its canvas.
BOOL CPictureTreeCtrl::OnEraseBkgnd(CDC*) { return TRUE; }

void CPictureTreeCtrl::OnPaint() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(m_hWnd, &ps);
  // Recomputed on each paint, because scrolling changes the positions without a WM_SIZE.
  UpdatePaintArea();
  CRect client;
  GetClientRect(&client);
  // At least 1x1, so an empty client still gets a canvas bitmap.
  int width = std::max<int>(1, client.Width()), height = std::max<int>(1, client.Height());
  HDC mem = ::CreateCompatibleDC(dc);
  HBITMAP canvas = ::CreateCompatibleBitmap(dc, width, height);
  HGDIOBJ oldCanvas = ::SelectObject(mem, canvas);
  // The background is stretched over the whole content rectangle, not the client, so it scrolls
  // with the items.
  if (m_hBk) {
    HDC src = ::CreateCompatibleDC(dc);
    HGDIOBJ old = ::SelectObject(src, m_hBk);
    SIZE size = BitmapSize(m_hBk);
    ::SetStretchBltMode(mem, HALFTONE);
    ::StretchBlt(mem, m_paintRect.left, m_paintRect.top, m_paintRect.Width(), m_paintRect.Height(), src, 0, 0, size.cx,
                 size.cy, SRCCOPY);
    ::SelectObject(src, old);
    ::DeleteDC(src);
  } else {
    RECT all = {0, 0, width, height};
    // Uses the fresh memory DC's background colour, which nothing here changes.
    HBRUSH ground = ::CreateSolidBrush(::GetBkColor(mem));
    ::FillRect(mem, &all, ground);
    ::DeleteObject(ground);
  }
  PaintItems(mem);
  ::BitBlt(dc, 0, 0, width, height, mem, 0, 0, SRCCOPY);
  ::SelectObject(mem, oldCanvas);
  ::DeleteObject(canvas);
  ::DeleteDC(mem);
  ::EndPaint(m_hWnd, &ps);
}

void CPictureTreeCtrl::PaintItems(HDC dc) {
  CRect client;
  GetClientRect(&client);
  bool focused = ::GetFocus() == m_hWnd;
  bool alwaysShown = (GetStyle() & TVS_SHOWSELALWAYS) != 0;
  ::SetBkMode(dc, TRANSPARENT);
  // The walk stops after 10000 items, on the first item without a label rectangle, or at the first
  // label below the client.
  int guard = 0;
  for (HTREEITEM item = GetFirstVisibleItem(); item && guard < 10000; item = GetNextVisibleItem(item), ++guard) {
    CRect label;
    if (!GetItemRect(item, &label, TRUE)) break;
    if (label.top >= client.bottom) break;
    // The highlight shows only while the tree has focus or has TVS_SHOWSELALWAYS.
    bool selected = (GetItemState(item, TVIS_SELECTED) & TVIS_SELECTED) && (focused || alwaysShown);
    if (m_bShowLines) {
      HPEN pen = ::CreatePen(PS_SOLID, 1, kLineColour);
      HGDIOBJ old = ::SelectObject(dc, pen);
      ::MoveToEx(dc, m_paintRect.left, label.bottom - 1, nullptr);
      ::LineTo(dc, m_paintRect.right, label.bottom - 1);
      ::SelectObject(dc, old);
      ::DeleteObject(pen);
    }
    bool hasChildren = ItemHasChildren(item) != FALSE;
    if (hasChildren && m_hGlyphs && ImageList_GetImageCount(m_hGlyphs) >= 2) {
      bool expanded = (GetItemState(item, TVIS_EXPANDED) & TVIS_EXPANDED) != 0;
      // The glyph sits left of the label, with a gap. A label at x 40 with an 11-pixel glyph and a
      // gap of 4 puts it at x 25.
      int x = label.left - m_nGlyphWidth - m_nGap;
      int y = label.top + (label.Height() - m_nGlyphHeight) / 2;
      ImageList_Draw(m_hGlyphs, expanded ? 1 : 0, dc, x, y, ILD_TRANSPARENT);
    }
    CRect text = label;
    const tagItemPicture* picture = FindItemPicture(item);
    // The picture is scaled to 20x20 at the label's left, and the text moves right by 20 + 4.
    if (picture && picture->bitmap) {
      HDC src = ::CreateCompatibleDC(dc);
      HGDIOBJ old = ::SelectObject(src, picture->bitmap);
      SIZE size = BitmapSize(picture->bitmap);
      int y = label.top + (label.Height() - m_nPictureHeight) / 2;
      ::TransparentBlt(dc, label.left, y, m_nPictureWidth, m_nPictureHeight, src, 0, 0, size.cx, size.cy,
                       RGB(255, 255, 255));
      ::SelectObject(src, old);
      ::DeleteDC(src);
      text.left += m_nPictureWidth + m_nGap;
    }
    text.top += 1;
    text.bottom -= 1;
    text.right = m_paintRect.right;
    // Items with children and top-level items get the group font; the others get the item font.
    HFONT font = hasChildren || !GetParentItem(item) ? m_hGroupFont : m_hItemFont;
    HGDIOBJ oldFont = ::SelectObject(dc, font);
    CString caption = GetItemText(item);
    const char* s = static_cast<const char*>(caption);
    // Only the text's extent is highlighted, not the whole row.
    if (selected) {
      SIZE extent = {0, 0};
      ::GetTextExtentPoint32A(dc, s, static_cast<int>(strlen(s)), &extent);
      int top = text.top + (text.Height() - extent.cy) / 2;
      RECT mark = {text.left, top, text.left + extent.cx, top + extent.cy + 1};
      HBRUSH brush = ::CreateSolidBrush(kSelectionColour);
      ::FillRect(dc, &mark, brush);
      ::DeleteObject(brush);
    }
    ::SetTextColor(dc, selected && m_bWhiteSelText ? m_crSelText : m_crText);
    RECT r = text;
    ::DrawTextA(dc, s, -1, &r, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    ::SelectObject(dc, oldFont);
  }
}
