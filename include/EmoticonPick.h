// What the chat windows and the emoticon library share: the emoticon picked in
// the picker, and the private messages of the emoticon windows.
#pragma once

#include <string>

#ifdef _WIN32
#include <windows.h>
#endif

// The emoticon picked in the picker (CExpressionShow::GetCurSelInfo).
struct tagSmpImageItem {
  std::string strName;    // file name of the image, without folder
  std::wstring wstrPath;  // full UTF-16 path from which the picker loaded it
  bool bDefault = false;  // the image belongs to the group "默认"
};

#ifdef _WIN32
// Group tab strip to its parent: wParam the previous tab (may be -1), lParam
// the new tab (-1: the manager strip's add-group tab).
const UINT WM_GROUPTAB_CHANGED = WM_USER + 100;
// Group tab strip to its parent: wParam a group command 2000..2003.
const UINT WM_GROUPTAB_COMMAND = WM_USER + 101;
// Image grid to its parent: wParam a context-menu command 1000..1500.
const UINT WM_IMAGEGRID_COMMAND = WM_USER + 102;
// Picker to its owner (the chat window): wParam 1 when the user picked an
// emoticon (read it with GetCurSelInfo), 0 when the picker lost activation
// while visible. Also grid to picker on a left button release (wParam 0).
const UINT WM_EMOTICON_PICKED = WM_USER + 103;
#endif
