// The picker's page of one emoticon group: a grid of 15 x 8 cells of 28 x 28
// pixels a page, a hover preview that plays the hovered picture, a context
// menu (add, modify, delete, move to another group). A left button release
// posts WM_EMOTICON_PICKED to the parent; menu commands go to the parent as
// WM_IMAGEGRID_COMMAND. The grid never changes the catalogue itself.
#pragma once

#include <VeskAfx.h>

#include <memory>
#include <string>

#include "CQvImageGrid.h"
#include "GlimraApi.h"
#include "GlimraRecords.h"

namespace glimra {
class CBackBuffer;
}

class GLIMRA_API CQvImageShowWnd : public CQvImageGrid {
  DECLARE_DYNAMIC(CQvImageShowWnd)
  DECLARE_MESSAGE_MAP()
 public:
  CQvImageShowWnd();
  ~CQvImageShowWnd() override;

  BOOL Create(CWnd* pParent, UINT nID);
  // -1 when out of range; else frees the item's picture and erases it (the
  // selection and hover follow, so no index is left past the end).
  int RemoveItem(int nIndex);
  int GetCurSel() const { return m_nSelect; }
  void SetCurSel(int nIndex) { m_nSelect = nIndex; }
  int GetPageCount() const;
  int GetCurPage() const { return m_nCurPage; }
  void SetCurPage(int nPage);

  // The context menu for the current selection, as a right click opens it
  // (the caller destroys it).
  HMENU CreateContextMenu() const;
  int GetHover() const { return m_nHover; }

 protected:
  void OnItemsChanged() override;
  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnDestroy();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnPaint();
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
  afx_msg void OnMenuCommand(UINT nID);

  int HitTest(CPoint point) const;
  void DrawImageItem(HDC hdc, int nIndex, const RECT& cell, bool bSelected, bool bHovered);

  COLORREF m_crBack = 0xFCF8F3;
  int m_nRowGap = 1, m_nColGap = 1;
  int m_nCellWidth = 28, m_nCellHeight = 28;
  int m_nColumns = 15, m_nRows = 8;
  int m_nOriginX = 2, m_nOriginY = 2;
  int m_nCurPage = 0;
  int m_nTimerPeriod = 100;
  int m_nHover = -1;
  int m_nSelect = -1;
  std::unique_ptr<glimra::CBackBuffer> m_pBuffer;
};
