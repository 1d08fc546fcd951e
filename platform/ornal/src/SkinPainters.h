// Skinned buttons that draw themselves where the skin gives them a look of
// their own: a split button (its caption left of the drop-down arrow), the
// chat window's side splitter (a slim bar with an arrow), the pager's
// arrow buttons (first, previous, next, last page), the call page's sound
// icons and the login animation (a turning ring of dots). Each tells the
// layout probe which text it draws (only the split button draws any).
#pragma once

#include <windows.h>

namespace ornalskin {

// The arrow of a split button is this wide; the caption sits left of it.
const int kSplitArrowWidth = 14;
// A split button posts this to its parent when its arrow is pressed
// (wParam the button).
const UINT WM_SPLIT_DROPDOWN = 0xBBE;

// Lets a skinned window of that kind and class draw itself; false when the
// skin has no look of its own for it.
bool AttachPainter(HWND hWnd, int kind, const char* skinClass);

}  // namespace ornalskin
