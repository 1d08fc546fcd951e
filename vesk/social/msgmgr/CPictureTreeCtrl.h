// A tree control that paints every visible item itself into an off-screen
// bitmap: an optional background picture, optional separator lines, its own
// expand/collapse glyphs, a small picture per item (a resource bitmap or a
// bitmap file) and a highlighted selection.
#pragma once

#include <VeskAfx.h>

#include <commctrl.h>

#include <map>
#include <string>

class CPictureTreeCtrl : public CTreeCtrl {
  DECLARE_MESSAGE_MAP()
 public:
  // The picture of an item.
  struct tagItemPicture {
    HTREEITEM item = nullptr;
    HBITMAP bitmap = nullptr;  // may be null
    COLORREF transparent = RGB(255, 255, 255);
  };

  CPictureTreeCtrl();
  ~CPictureTreeCtrl() override;

  // The expand/collapse glyphs (resource bitmaps of one size); false when
  // either is missing or their sizes differ.
  bool SetGlyphs(UINT collapsedId, UINT expandedId, COLORREF mask);
  bool SetBkBitmap(UINT bitmapId);
  bool SetBkBitmap(const char* bitmapPath);
  void SetShowLines(bool show) { m_bShowLines = show; }
  bool GetShowLines() const { return m_bShowLines; }
  void SetWhiteSelText(bool white) { m_bWhiteSelText = white; }
  bool GetWhiteSelText() const { return m_bWhiteSelText; }

  // A new last child of parent with a resource picture (0 none) or a
  // picture file (none when the file does not exist).
  HTREEITEM InsertPictureItem(HTREEITEM parent, const char* text, UINT bitmapId, COLORREF colour = RGB(255, 255, 255));
  HTREEITEM InsertFileItem(HTREEITEM parent, const char* text, const char* bitmapPath,
                           COLORREF colour = RGB(255, 255, 255));
  bool SetItemBitmap(HTREEITEM item, UINT bitmapId);
  bool SetItemBitmapFile(HTREEITEM item, const char* bitmapPath);
  const tagItemPicture* FindItemPicture(HTREEITEM item) const;

  // Applied before the control's window exists (item height).
  void PreSubclassWindow() override;

 protected:
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnSize(UINT nType, int cx, int cy);

 private:
  void StorePicture(HTREEITEM item, HBITMAP bitmap, COLORREF colour);
  void PaintItems(HDC dc);
  void UpdatePaintArea();

  std::map<HTREEITEM, tagItemPicture*> m_items;
  CRect m_paintRect;
  HBITMAP m_hBk = nullptr;
  HIMAGELIST m_hGlyphs = nullptr;
  int m_nGlyphWidth = 0, m_nGlyphHeight = 0;
  bool m_bShowLines = false;
  bool m_bWhiteSelText = true;
  int m_nGap = 4;
  COLORREF m_crText = RGB(0, 0, 0);
  COLORREF m_crSelText = RGB(255, 255, 255);
  int m_nItemHeight = 25;
  int m_nPictureWidth = 20, m_nPictureHeight = 20;
  HFONT m_hGroupFont = nullptr;
  HFONT m_hItemFont = nullptr;
};
