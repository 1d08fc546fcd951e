// The hover preview of the image grids: a small child that plays the
// animation of one item of its grid's group, a frame every 250 ms, inside a
// green frame on white.
#pragma once

#include <VeskAfx.h>

#include <memory>

#include "GlimraApi.h"
#include "GlimraRecords.h"

class GLIMRA_API CAnimateWnd : public CStatic {
  DECLARE_DYNAMIC(CAnimateWnd)
  DECLARE_MESSAGE_MAP()
 public:
  CAnimateWnd();
  ~CAnimateWnd() override;

  void SetCurItem(int nIndex);
  int GetCurItem() const { return m_nItem; }
  void SetGroupRecord(tagRecvGroup* pGroup) { m_pGroup = pGroup; }
  void Refresh();

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnDestroy();
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);

  COLORREF m_crBack = 0x7EB491;
  int m_nTimerPeriod = 250;
  int m_nItem = -1;
  tagRecvGroup* m_pGroup = nullptr;
};
