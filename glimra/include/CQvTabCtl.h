// The manager's group tab strip: the picker's strip with an add-group tab
// after the last tab (a release on it posts WM_GROUPTAB_CHANGED with -1), a
// 90-pixel reserve at the right end for that tab and the arrows, and a
// context menu on the selected tab with the group commands 2000..2003.
#pragma once

#include "CQvTabStrip.h"

class GLIMRA_API CQvTabCtl : public CQvTabStrip {
  DECLARE_DYNAMIC(CQvTabCtl)
  DECLARE_MESSAGE_MAP()
 public:
  CQvTabCtl();
  ~CQvTabCtl() override;

 protected:
  void DrawExtras(CDC& dc) override;
  afx_msg void OnRButtonUp(UINT nFlags, CPoint point);

  HBITMAP m_hAdd[3] = {};  // normal 134, hot 136, pressed 137
};
