// Ornal's notice panel: a static that shows one notice on a light ground
// with a close mark at its top right. A click on the mark posts
// WM_NOTIFY_STATIC_CLOSED (wParam the control's id, lParam its window) to
// the parent, which hides the panel; the panel does not hide itself.
#pragma once

#include <VeskAfx.h>

#include "OrnalApi.h"

class ORNAL_API CNotifyStatic : public CStatic {
  DECLARE_MESSAGE_MAP()
 public:
  static const UINT WM_NOTIFY_STATIC_CLOSED = 0x3D81;
  static const int kCloseSize = 12;

  // The close mark in client coordinates.
  CRect GetCloseRect() const;
  // Tells the parent that the user closed the notice.
  void Close();
  void PreSubclassWindow() override;

 protected:
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
};
