// What a window shows, for tests that check the layout of a running program:
// every visible window below a top-level window with its place, its kind, its
// text, the size of that text in the window's own font and the box the
// window draws it in; controls that draw their own texts (tree rows, tags,
// a caption beside a drop-down arrow) report those parts themselves.
//
// A program started with VESK_LAYOUT_PROBE naming a folder answers the
// registered message "VeskLayoutProbe" (wParam a number n) sent to one of
// its top-level windows by writing that window's description to
// "<folder>\layout-<n>.txt" and returning 1; without the setting the message
// is not even registered. With lParam naming another top-level window of the
// program, that one is described: the system's dialogs (file dialogs,
// message boxes) do not answer the message themselves. In-process tests call
// AfxDescribeLayout.
//
// The description, one line per window (parent before children), fields
// separated by tabs, the text last (GBK, tabs and line breaks written as
// \t, \n, \r, backslashes as \\):
//   window  handle  parent  id  x  y  w  h  clientW  clientH  kind  textW  textH  boxW  boxH  class  text
//   part    handle  x  y  w  h  textW  textH  text
// x, y of a window are relative to its parent's client area (the top window's
// to the screen), w, h its outer size; kind is "push", "check", "group",
// "static" or "frame" (a static frame or rectangle, a tab control: what it
// holds may lie on it as in a group box), "drawn" (its texts are
// its parts), or "other" (a control whose text is not checked: edits, lists,
// pictures ...). A part's place is in its window's client coordinates.
#pragma once

#include "AfxWnd.h"

#include <vector>

struct tagAfxDrawnPart {
  RECT rc;        // where the part is drawn, in the window's client coordinates
  CString text;   // what it says
  SIZE textSize;  // the size of the text in the font it is drawn with
};

// "VeskLayoutParts": sent to each window described, wParam the
// std::vector<tagAfxDrawnPart>* to append to. A window that draws its texts
// itself appends each visible one and returns 1 (none: an empty list).
VESK_AFX_API UINT AfxLayoutPartsMessage();
// The size of text drawn in font on one line (a null font: the system font).
VESK_AFX_API SIZE AfxMeasureText(HFONT font, const char* text);
VESK_AFX_API CString AfxDescribeLayout(HWND hWndTop);
