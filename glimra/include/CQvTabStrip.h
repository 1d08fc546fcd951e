// The owner-drawn strip of emoticon group tabs that the picker (CQvShowTabCtl)
// and the manager (CQvTabCtl) put above their image grids: captions drawn over
// bitmaps, hover highlighting, two scroll arrows when the tabs do not fit.
// Selecting a tab posts WM_GROUPTAB_CHANGED to the parent; group commands
// 2000..2003 arriving as WM_COMMAND go on as WM_GROUPTAB_COMMAND.
#pragma once

#include <VeskAfx.h>

#include <memory>
#include <vector>

#include "GlimraApi.h"

namespace glimra {
class CTabStripModel;
}

// One tab: its caption and its unscrolled rectangle (recomputed on every draw).
struct tagTabItem {
  CString caption;
  CRect rect{0, 0, 0, 0};
};

class GLIMRA_API CQvTabStrip : public CWnd {
  DECLARE_MESSAGE_MAP()
 public:
  ~CQvTabStrip() override;

  // A visible child at (0,0,0,0) clipping siblings and children.
  BOOL Create(CWnd* pParent, UINT nID);
  bool AddTab(const tagTabItem& item);
  bool DeleteTab(int nIndex);
  int GetTabCount() const;
  int SetCurSel(int nIndex);  // no range check, no message
  int GetCurSel() const;
  bool SetTabText(int nIndex, const CString& text);
  bool GetTabText(int nIndex, CString& text) const;
  int FindTab(const CString& text) const;
  bool SwapTabs(int a, int b);
  void GetBitmapSize(int& width, int& height) const;
  bool ResetTabs();
  void Refresh();

  // For tests and owners: the tab under the mouse, the first visible tab, the
  // arrows' rectangles and the add-group tab (the manager's strip).
  int GetHover() const;
  // Where tab i was last drawn (scrolled), in client coordinates.
  CRect GetTabRect(int nIndex) const;
  CRect GetAddTabRect() const;

 protected:
  CQvTabStrip(int nReserve, bool bAddTab, const char* lpszWindowName);

  // What the manager's strip draws in addition: the add-group tab.
  virtual void DrawExtras(CDC& dc);
  void DrawTabs(CDC& dc, const CRect& client);
  void DrawTab(CDC& dc, const tagTabItem& tab, const CRect& rect, bool bSelected, bool bHot, const CRect& client);
  CRect ClientRect() const;

  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnDestroy();
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
  afx_msg void OnGroupCommand(UINT nID);

  std::vector<tagTabItem> m_tabs;
  std::unique_ptr<glimra::CTabStripModel> m_pModel;
  int m_nTimerPeriod = 300;
  HBITMAP m_hBack = nullptr;       // 133, stretched over the strip
  HBITMAP m_hSelected = nullptr;   // 132, the selected tab
  HBITMAP m_hHot = nullptr;        // 135, the hovered tab
  HBITMAP m_hLeft[4] = {};         // normal, hot, pressed, disabled
  HBITMAP m_hRight[4] = {};
  const char* m_lpszWindowName;
};

// The picker's strip: arrows in the last 30 pixels.
class GLIMRA_API CQvShowTabCtl : public CQvTabStrip {
  DECLARE_DYNAMIC(CQvShowTabCtl)
 public:
  CQvShowTabCtl();
};
