/*
 * Paints the panel's glyph buttons and shrinks the fonts of text buttons until their captions fit.
 * DrawGlyphButton looks the control id up in a fixed table. It then either asks the system for a
 * scroll arrow, or paints a push button and draws a frame symbol from filled rectangles.
 * FitButtonFonts first compares each button's client size with the size stored in a window
 * property, and returns early when none changed. Otherwise it measures every caption with
 * DrawText, takes the smallest fitting height across the row and sends that one font to every
 * button. Derived fonts are cached per base font and height and are never freed.
 */
#include "PanelButtonLook.h"

#include <algorithm>
#include <map>
#include <string>

#include "PanelResource.h"

namespace panel {

namespace {

// Kinds of glyph: kGlyphScroll uses the system scroll arrow named by scrollState, and the others
// are painted by DrawFrameSymbol.
enum { kGlyphMenu, kGlyphMin, kGlyphMax, kGlyphRestore, kGlyphScroll };

struct tagGlyph {
  int id;
  int kind;
  UINT scrollState;  // for the arrows drawn by the frame control
};
// Only these control ids get a glyph, and DrawGlyphButton returns false for every other id; the
// menu button reuses the combo-box arrow.
const tagGlyph kGlyphs[] = {
    {IDC_MAIN_MENU, kGlyphScroll, DFCS_SCROLLCOMBOBOX},  {IDC_MIN_BUTTON, kGlyphMin, 0},
    {IDC_MAX_BUTTON, kGlyphMax, 0},                      {IDC_RESTORE_BUTTON, kGlyphRestore, 0},
    {IDC_TAB_UP, kGlyphScroll, DFCS_SCROLLUP},           {IDC_TAB_DOWN, kGlyphScroll, DFCS_SCROLLDOWN},
    {IDC_ADVERT_LEFT, kGlyphScroll, DFCS_SCROLLLEFT},    {IDC_ADVERT_RIGHT, kGlyphScroll, DFCS_SCROLLRIGHT},
};

const int kMinFontPixels = 10;  // smaller Chinese text stops being readable

// Fonts derived from the dialog font, one per pixel height; they live for
// the process like the dialog font itself.
HFONT FontOfHeight(HFONT base, int pixels) {
  // Allocated and never deleted, so cached fonts stay valid for any button still holding them.
  // Keying on base font and height means repeated fits create no new GDI fonts.
  static std::map<std::pair<HFONT, int>, HFONT>* fonts = new std::map<std::pair<HFONT, int>, HFONT>;
  auto key = std::make_pair(base, pixels);
  auto it = fonts->find(key);
  if (it != fonts->end()) return it->second;
  LOGFONTW lf = {};
  ::GetObjectW(base, sizeof(lf), &lf);
  // A negative height asks for a character height in pixels; width 0 lets the font mapper pick the
  // matching width.
  lf.lfHeight = -pixels;
  lf.lfWidth = 0;
  HFONT font = ::CreateFontIndirectW(&lf);
  (*fonts)[key] = font;
  return font;
}

std::wstring WindowTextW(HWND wnd) {
  // One extra slot for the terminating null that GetWindowTextW writes; the string is then cut to
  // the count it copied.
  std::wstring text(::GetWindowTextLengthW(wnd) + 1, L'\0');
  text.resize(::GetWindowTextW(wnd, &text[0], static_cast<int>(text.size())));
  return text;
}

bool Fits(HDC dc, HFONT font, const std::wstring& text, int width, int height, bool wrap) {
  HGDIOBJ old = ::SelectObject(dc, font);
  // Only the width bound is given. DT_CALCRECT grows the rectangle to fit the text, taller when
  // wrapping and wider on a single line, and the result is checked against both limits.
  RECT rc = {0, 0, width, 0};
  UINT flags = DT_CALCRECT | DT_NOPREFIX | (wrap ? DT_WORDBREAK : DT_SINGLELINE);
  ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &rc, flags);
  ::SelectObject(dc, old);
  return rc.right <= width && rc.bottom <= height;
}

HFONT DialogFont(HWND button) {
  HFONT base = reinterpret_cast<HFONT>(::SendMessageW(::GetParent(button), WM_GETFONT, 0, 0));
  return base ? base : static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
}

int PixelsOf(HFONT font) {
  LOGFONTW lf = {};
  ::GetObjectW(font, sizeof(lf), &lf);
  // A zero or positive height is not a pixel character height, so 12 is assumed.
  return lf.lfHeight < 0 ? -lf.lfHeight : 12;
}

// The largest pixel height, from the dialog font's down to the minimum, at
// which the button's caption fits.
int FittingPixels(HWND button, int marginX, int marginY) {
  HFONT base = DialogFont(button);
  RECT rc;
  ::GetClientRect(button, &rc);
  int right = rc.right - marginX;
  // A drop-down part inside the button takes the room right of its left edge.
  if (HWND part = ::GetWindow(button, GW_CHILD)) {
    RECT partRect;
    ::GetWindowRect(part, &partRect);
    ::MapWindowPoints(nullptr, button, reinterpret_cast<POINT*>(&partRect), 2);
    // Only a part that starts inside the usable width narrows it, so the caption ends one pixel
    // left of the part.
    if (partRect.left > 0 && partRect.left < right) right = partRect.left - 1;
  }
  // right has already lost one margin, so width loses marginX on both sides. For example, a client
  // area 80 wide with margin 2 and no part gives right 78 and width 76.
  int width = right - marginX, height = rc.bottom - 2 * marginY;
  bool wrap = (::GetWindowLongW(button, GWL_STYLE) & BS_MULTILINE) != 0;
  std::wstring text = WindowTextW(button);
  HDC dc = ::GetDC(button);
  int pixels = PixelsOf(base);
  // When the dialog font does not fit, heights are tried downward. If nothing above the minimum
  // fits, the loop ends at kMinFontPixels without testing it: with a 12 px base, 11 is tried and
  // then 10 is returned.
  if (!Fits(dc, base, text, width, height, wrap)) {
    for (--pixels; pixels > kMinFontPixels; --pixels)
      if (Fits(dc, FontOfHeight(base, pixels), text, width, height, wrap)) break;
  }
  ::ReleaseDC(button, dc);
  return pixels;
}

void FillBox(HDC dc, int left, int top, int right, int bottom, HBRUSH brush) {
  RECT rc = {left, top, right, bottom};
  ::FillRect(dc, &rc, brush);
}

// Window-frame symbols drawn with plain rectangles: no symbol font needed.
void DrawFrameSymbol(HDC dc, RECT rc, int kind, bool pushed) {
  HBRUSH ink = ::GetSysColorBrush(COLOR_BTNTEXT);
  int shift = pushed ? 1 : 0;
  // Pushing shifts the centre one pixel down and right, so the symbol moves with the sunken face.
  int cx = (rc.left + rc.right) / 2 + shift, cy = (rc.top + rc.bottom) / 2 + shift;
  // Half the symbol's side is half the smaller button side less 3, but at least 3. A 16x14 button
  // gives 4, an 8-pixel square around the centre.
  int half = std::max<int>(3, std::min<int>(rc.right - rc.left, rc.bottom - rc.top) / 2 - 3);
  int l = cx - half, t = cy - half, r = cx + half, b = cy + half;
  auto frame = [&](int fl, int ft, int fr, int fb) {
    FillBox(dc, fl, ft, fr, ft + 2, ink);  // a window's thick title edge
    FillBox(dc, fl, fb - 1, fr, fb, ink);
    FillBox(dc, fl, ft, fl + 1, fb, ink);
    FillBox(dc, fr - 1, ft, fr, fb, ink);
  };
  // Minimise is a 2-pixel bar along the bottom that stops 2 pixels short of the right edge.
  if (kind == kGlyphMin) FillBox(dc, l, b - 2, r - 2, b, ink);
  if (kind == kGlyphMax) frame(l, t, r, b);
  if (kind == kGlyphRestore) {
    // Restore draws the back window raised and to the right. Its lower-left is then overpainted
    // with the face colour, so the front window drawn next hides the back window's lines.
    frame(l + 2, t, r, b - 2);
    FillBox(dc, l, t + 2, r - 2, b, ::GetSysColorBrush(COLOR_BTNFACE));
    frame(l, t + 3, r - 3, b);
  }
}

}  // namespace

bool DrawGlyphButton(const DRAWITEMSTRUCT& item) {
  for (const tagGlyph& g : kGlyphs) {
    if (g.id != static_cast<int>(item.CtlID)) continue;
    bool pushed = (item.itemState & ODS_SELECTED) != 0;
    RECT rc = item.rcItem;
    ::FillRect(item.hDC, &rc, ::GetSysColorBrush(COLOR_BTNFACE));
    if (g.kind == kGlyphScroll) {
      // The pushed and disabled item states map onto the frame control's pushed and inactive
      // flags.
      UINT state = g.scrollState | (pushed ? DFCS_PUSHED : 0) | ((item.itemState & ODS_DISABLED) ? DFCS_INACTIVE : 0);
      ::DrawFrameControl(item.hDC, &rc, DFC_SCROLL, state);
    } else {
      ::DrawFrameControl(item.hDC, &rc, DFC_BUTTON, DFCS_BUTTONPUSH | (pushed ? DFCS_PUSHED : 0));
      DrawFrameSymbol(item.hDC, rc, g.kind, pushed);
    }
    return true;
  }
  return false;
}

void FitButtonFonts(std::initializer_list<HWND> buttons, int marginX, int marginY) {
  // Layouts repeat with unchanged sizes: fit again only when a size changed.
  const char* const kFittedSize = "VeskFittedSize";
  bool changed = false;
  for (HWND button : buttons) {
    if (!button) continue;
    RECT rc;
    ::GetClientRect(button, &rc);
    // The +1 keeps a 0x0 client size from encoding as null, which GetPropA also returns for a
    // button that has no property yet.
    HANDLE size = reinterpret_cast<HANDLE>(static_cast<INT_PTR>(MAKELONG(rc.right + 1, rc.bottom + 1)));
    if (::GetPropA(button, kFittedSize) != size) changed = true;
    ::SetPropA(button, kFittedSize, size);
  }
  // No button was resized, so the fonts sent last time still apply.
  if (!changed) return;
  int pixels = 0;
  HWND first = nullptr;
  for (HWND button : buttons) {
    if (!button) continue;
    int fit = FittingPixels(button, marginX, marginY);
    // The row takes the smallest fitting height, so every caption fits.
    pixels = first ? std::min(pixels, fit) : fit;
    if (!first) first = button;
  }
  if (!first) return;
  HFONT base = DialogFont(first);
  // The dialog font of the first button's parent is used as it is when it fits everywhere, so no
  // derived font is made.
  HFONT font = pixels >= PixelsOf(base) ? base : FontOfHeight(base, pixels);
  for (HWND button : buttons)
    if (button) ::SendMessageW(button, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
}

}  // namespace panel
