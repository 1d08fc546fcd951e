// Events of Hestel's HTML view (CHtmlCtrlWnd) to the window that hosts it, in
// this slot order. Every call comes on the GUI thread. Each does nothing
// unless the host overrides it (the view ignores the load's answer; the other
// answers false or 0: not handled).
#pragma once

#include <windows.h>

class CStringArray;

class IHtmlCtrlWndSink {
 public:
  // A load started by LoadHtmlFromFile, Navigate2Url or OnReflash finished:
  // exactly once per load, after the call that started it has returned; bOk
  // is false when the page could not be loaded. hView is the CHtmlCtrlWnd.
  virtual bool OnNavigateComplete(HWND /*hView*/, bool /*bOk*/) { return false; }
  // The page calls the program: the command first, then its arguments.
  virtual long JsFuncCall(CStringArray& /*args*/) { return 0; }
  // A file was dropped on a view that allows drops: once per file, nIndex
  // counting the files of one drop from 0.
  virtual bool OnAcceptDropFile(int /*nIndex*/, const char* /*pszPath*/) { return false; }
  // The input's context menu item "字体" was chosen.
  virtual bool OnFontSet() { return false; }
  // A key-down message (WM_KEYDOWN or WM_SYSKEYDOWN) for the input, before
  // the editor handles it; true means handled: the editor does nothing more.
  virtual bool OnBeforeEdit(MSG* /*pMsg*/) { return false; }

 protected:
  ~IHtmlCtrlWndSink() = default;
};
