// Ornal's tab buttons. CTabButton: a checkable tab of the friend list page,
// with an optional drop-down part that asks its parent for the tab's view
// menu (message 0x585, wParam the tab's id). CTabBtn: a tab of the main
// panel's left column, showing a picture when one is set.
#pragma once

#include <VeskAfx.h>

#include <string>

#include "OrnalApi.h"

const UINT WM_TABBUTTON_MENU = 0x585;

class ORNAL_API CTabButton : public CButton {
 public:
  // A small drop-down arrow at the right edge of the tab; rect.top, right and
  // bottom are its margins; a rectangle whose left is 0 makes none.
  bool CreateChildButton(const RECT& rect);
  void SetCheck(int check);
  int GetCheck() const;

 private:
  HWND m_hChild = nullptr;
};

class ORNAL_API CTabBtn : public CButton {
 public:
  void SetImgPath(const char* path) { m_strImage = path ? path : ""; }
  const std::string& GetImgPath() const { return m_strImage; }

 private:
  std::string m_strImage;
};
