// How the panel's cramped buttons look: the window-frame buttons, the tab
// column's scroll buttons and the advert buttons are too small for their
// captions and draw the usual frame glyph instead; text buttons and tabs get
// the largest dialog font (down to a readable minimum) that fits their
// caption into their rectangle, wrapping where allowed.
#pragma once

#include <windows.h>

#include <initializer_list>

namespace panel {

// Draws an owner-drawn glyph button; false when the id has no glyph.
bool DrawGlyphButton(const DRAWITEMSTRUCT& item);

// A push button's edge around its caption (pixels), the margins the panel's
// text buttons and tabs are fitted with.
const int kPushButtonMargin = 2;

// Gives a row of buttons one font: the largest, from the dialog's font down,
// that fits every caption into its button's client area less the given
// margins (pixels) and left of a drop-down part the button holds.
void FitButtonFonts(std::initializer_list<HWND> buttons, int marginX, int marginY);

}  // namespace panel
