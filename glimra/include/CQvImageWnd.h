// The manager's grid of one emoticon group: 50 x 50 cells that scroll
// vertically, a still first frame in each cell, a current item or several
// marked items (Ctrl-click, marquee, select all), a hover preview that plays
// an animated picture, and a context menu (modify, delete, move) whose
// commands go to the parent as WM_IMAGEGRID_COMMAND. The grid changes no
// file and no catalogue entry itself.
#pragma once

#include <VeskAfx.h>

#include <memory>
#include <string>
#include <vector>

#include "CQvImageGrid.h"
#include "GlimraApi.h"
#include "GlimraRecords.h"

namespace glimra {
class CBackBuffer;
class CGridSelection;
}  // namespace glimra

class GLIMRA_API CQvImageWnd : public CQvImageGrid {
  DECLARE_DYNAMIC(CQvImageWnd)
  DECLARE_MESSAGE_MAP()
 public:
  CQvImageWnd();
  ~CQvImageWnd() override;

  BOOL Create(CWnd* pParent, UINT nID);

  int GetCurSel() const;
  void SetCurSel(int nIndex);  // neither redraws nor checks the range
  bool HasMultiSelection() const;
  bool IsMarked(int nIndex) const;
  bool SetMarked(int nIndex, bool bMarked);
  void GetSelection(std::vector<int>& list) const;
  void SelectAll();
  // -1 when out of range; else frees the item's picture and erases it.
  int RemoveItem(int nIndex);
  // Erases the items of an ascending list.
  void RemoveItems(const std::vector<int>& list);

  // For tests and the owner: scrolling, hover and the context menu as a
  // right click on the current selection opens it (the caller destroys it).
  int GetScrollPosition() const { return m_nScroll; }
  CRect GetItemCell(int nIndex) const;  // content coordinates
  HMENU CreateContextMenu() const;

 protected:
  void OnItemsChanged() override;
  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnDestroy();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnPaint();
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
  afx_msg void OnNcLButtonDown(UINT nHitTest, CPoint point);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnMenuCommand(UINT nID);

  // The cells of every item for the current width (content coordinates).
  void LayoutCells();
  int HitTest(CPoint client) const;
  void DrawImageItem(HDC hdc, int nIndex, const CRect& cell, bool bCurrent, bool bHot);
  void UpdateScrollRange();
  void ScrollTo(int nPos);
  CRect MarqueeRect(CPoint point) const;
  void SyncMarks();

  COLORREF m_crBack = RGB(243, 248, 252);
  int m_nHoverPeriod = 100;
  int m_nScroll = 0;
  int m_nContentHeight = 0;
  std::unique_ptr<glimra::CGridSelection> m_pSelection;
  bool m_bButtonDown = false;
  bool m_bMarquee = false;
  CPoint m_ptPress;
  CPoint m_ptCurrent;
  int m_nPressScroll = 0;
  std::unique_ptr<glimra::CBackBuffer> m_pBuffer;
};
