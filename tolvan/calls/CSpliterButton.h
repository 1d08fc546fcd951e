// A push button with a separate drop-down part over its right edge: a click
// on the part posts WM_SPLIT_DROPDOWN (wParam the button's id) to the
// button's parent, which shows its menu there.
#pragma once

#include <VeskAfx.h>

#include "TolvanApi.h"

const UINT WM_SPLIT_DROPDOWN = WM_USER + 10;

class TOLVAN_API CSpliterButton : public CButton {
  DECLARE_DYNAMIC(CSpliterButton)
  DECLARE_MESSAGE_MAP()
 public:
  enum { kDropDownId = 1002, kDropDownWidth = 15 };

  // The button, then its drop-down part as its own child (same text,
  // skinned as a drop-down button).
  BOOL Create(LPCTSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id);
  CButton& DropDownPart() { return m_dropDown; }

 protected:
  afx_msg void OnDropDown();
  afx_msg void OnSize(UINT type, int cx, int cy);

 private:
  void PlaceDropDown(int cx, int cy);

  UINT m_nId = 0;
  CButton m_dropDown;
};
