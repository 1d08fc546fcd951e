/*
 * Subclasses skinned windows whose kind or skin class has a look of its own, and paints that look
 * from the button's state with GDI. AttachPainter picks one painter per window and stores it as
 * the subclass data. PainterProc then reads that painter on every message. It answers the layout
 * probe's query, turns presses on a split button's arrow into a message to the parent, and paints.
 * After the system's own handling it redraws, because the stock button repaints itself on state
 * changes. The login animation also keeps a repeating timer, killed when the window's non-client
 * area is destroyed.
 */
#include "SkinPainters.h"

#include <AfxLayoutProbe.h>
#include <VeskAfx.h>
#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "OrnalSkin.h"

namespace ornalskin {
namespace {

// Values start at 1, so 0 means "no painter" in AttachPainter.
enum EPainter {
  SPLIT_BUTTON = 1,
  SIDE_BAR,
  FIRST_PAGE,
  PREVIOUS_PAGE,
  NEXT_PAGE,
  LAST_PAGE,
  SPEAKER,
  MICROPHONE,
  LOGIN_ANIMATION
};

// The login animation: a ring of dots, one lit, turning one dot a step.
const UINT_PTR kAnimationTimer = 0x0A17;
const UINT kAnimationStepMs = 120;
const int kAnimationDots = 8;

struct tagArrowClass {
  const char* skinClass;
  EPainter painter;
};
// Matched exactly and case-sensitively against the skin class, with the names spelled as the skins
// use them.
const tagArrowClass kArrowClasses[] = {{"histroy_btn_left_skip", FIRST_PAGE},
                                       {"histroy_btn_left", PREVIOUS_PAGE},
                                       {"histroy_btn_right", NEXT_PAGE},
                                       {"histroy_btn_right_skip", LAST_PAGE},
                                       {"vediosoundstatic", SPEAKER},
                                       {"videostaticmike", MICROPHONE}};

std::string TextOf(HWND h) {
  // Captions longer than 255 characters are cut short.
  char text[256] = "";
  ::GetWindowTextA(h, text, sizeof text);
  return text;
}

// Where a split button's caption goes: left of the arrow, inside the edge.
RECT CaptionRect(HWND h) {
  RECT rc;
  ::GetClientRect(h, &rc);
  // For a client area 100 wide the caption runs from x 2 to 85 and the arrow part starts at 86.
  return RECT{2, 2, rc.right - kSplitArrowWidth - 1, rc.bottom - 2};
}

SIZE CaptionSize(HWND h) {
  HDC dc = ::CreateCompatibleDC(nullptr);
  // The button's own font is selected so the measured size matches what PaintSplitButton draws.
  HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(::SendMessageA(h, WM_GETFONT, 0, 0)));
  std::string text = TextOf(h);
  // With DT_CALCRECT and a single line, DrawTextA widens right to the text's width and sets bottom
  // to its height.
  RECT rc = {0, 0, 1, 0};
  ::DrawTextA(dc, text.c_str(), -1, &rc, DT_CALCRECT | DT_SINGLELINE);
  ::SelectObject(dc, old);
  ::DeleteDC(dc);
  return SIZE{rc.right, rc.bottom};
}

// A small filled triangle pointing left (dir -1) or right (dir 1) with its
// tip at (x, y).
void Triangle(HDC dc, int x, int y, int dir, int size, COLORREF colour) {
  HPEN pen = ::CreatePen(PS_SOLID, 1, colour);
  HGDIOBJ old = ::SelectObject(dc, pen);
  // Column i lies i pixels back from the tip and is 2i + 1 pixels tall. LineTo leaves out its end
  // point. For size 3 the columns are 1, 3 and 5 pixels tall.
  for (int i = 0; i < size; ++i) {
    ::MoveToEx(dc, x - dir * i, y - i, nullptr);
    ::LineTo(dc, x - dir * i, y + i + 1);
  }
  ::SelectObject(dc, old);
  ::DeleteObject(pen);
}

void PaintFace(HWND h, HDC dc, const RECT& rc, bool pushed) {
  // The classic push-button face; the handle is kept for a common signature only.
  UINT state = DFCS_BUTTONPUSH | (pushed ? DFCS_PUSHED : 0);
  ::DrawFrameControl(dc, const_cast<RECT*>(&rc), DFC_BUTTON, state);
  (void)h;
}

void PaintSplitButton(HWND h, HDC dc, const RECT& rc, LRESULT state) {
  bool pushed = (state & BST_PUSHED) != 0;
  PaintFace(h, dc, rc, pushed);
  RECT caption = CaptionRect(h);
  // A pressed caption shifts one pixel down and right, as the system's buttons do.
  if (pushed) ::OffsetRect(&caption, 1, 1);
  HGDIOBJ oldFont = ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(::SendMessageA(h, WM_GETFONT, 0, 0)));
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, ::GetSysColor(::IsWindowEnabled(h) ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
  std::string text = TextOf(h);
  ::DrawTextA(dc, text.c_str(), -1, &caption, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  ::SelectObject(dc, oldFont);
  // The separator sits at the arrow part's left edge, 4 pixels short of the top and bottom.
  int x = rc.right - kSplitArrowWidth;
  HPEN pen = ::CreatePen(PS_SOLID, 1, ::GetSysColor(COLOR_BTNSHADOW));
  HGDIOBJ oldPen = ::SelectObject(dc, pen);
  ::MoveToEx(dc, x, rc.top + 4, nullptr);
  ::LineTo(dc, x, rc.bottom - 4);
  ::SelectObject(dc, ::GetStockObject(BLACK_PEN));
  int cx = x + kSplitArrowWidth / 2, cy = (rc.top + rc.bottom) / 2;
  // Rows 7, 5, 3 and 1 pixels wide, one under another from cy - 1, form a downward arrow.
  for (int i = 0; i < 4; ++i) {
    ::MoveToEx(dc, cx - 3 + i, cy - 1 + i, nullptr);
    ::LineTo(dc, cx + 4 - i, cy - 1 + i);
  }
  ::SelectObject(dc, oldPen);
  ::DeleteObject(pen);
  if (state & BST_FOCUS) {
    // The focus rectangle covers the caption part only, stopping 2 pixels before the separator.
    RECT focus = {rc.left + 3, rc.top + 3, x - 2, rc.bottom - 3};
    ::DrawFocusRect(dc, &focus);
  }
}

// The side splitter: a slim raised bar with an arrow toward where the side
// panel goes (checked: the panel is hidden, the arrow shows it again).
void PaintSideBar(HWND h, HDC dc, const RECT& rc, LRESULT state) {
  ::FillRect(dc, &rc, ::GetSysColorBrush(COLOR_BTNFACE));
  RECT edge = rc;
  ::DrawEdge(dc, &edge, (state & BST_PUSHED) ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
  bool hidden = (state & BST_CHECKED) != 0;
  int width = rc.right - rc.left;
  // A bar 9 pixels wide gives an arrow of size 4, and bars of 4 pixels or less get 2.
  int size = width > 4 ? (width - 1) / 2 : 2;
  // Checked: the tip sits at the left edge pointing left, otherwise at the right edge pointing
  // right.
  Triangle(dc, hidden ? rc.left + 1 : rc.right - 2, (rc.top + rc.bottom) / 2, hidden ? -1 : 1, size,
           ::GetSysColor(::IsWindowEnabled(h) ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
}

// A pager button: one arrow, and a bar before the first or after the last.
void PaintArrowButton(HWND h, HDC dc, const RECT& rc, LRESULT state, EPainter painter) {
  bool pushed = (state & BST_PUSHED) != 0;
  PaintFace(h, dc, rc, pushed);
  COLORREF colour = ::GetSysColor(::IsWindowEnabled(h) ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
  int cx = (rc.left + rc.right) / 2 + (pushed ? 1 : 0), cy = (rc.top + rc.bottom) / 2 + (pushed ? 1 : 0);
  // A 24 x 20 button gives size 5, so the tip sits 2 pixels past the centre in the arrow's
  // direction.
  int size = std::max<int>(2, std::min<int>(rc.right - rc.left, rc.bottom - rc.top) / 4);
  bool left = painter == FIRST_PAGE || painter == PREVIOUS_PAGE;
  int dir = left ? -1 : 1;
  int tip = cx + dir * (size / 2);
  Triangle(dc, tip, cy, dir, size, colour);
  if (painter == FIRST_PAGE || painter == LAST_PAGE) {
    HPEN pen = ::CreatePen(PS_SOLID, 1, colour);
    HGDIOBJ old = ::SelectObject(dc, pen);
    // The bar stands one pixel beyond the tip. It spans the same height as the triangle's base.
    int bar = tip + dir;
    ::MoveToEx(dc, bar, cy - size + 1, nullptr);
    ::LineTo(dc, bar, cy + size);
    ::SelectObject(dc, old);
    ::DeleteObject(pen);
  }
}

// The pictures beside a call page's volume sliders, drawn in the text
// colour on the page's ground: a speaker with two waves, a microphone on
// its stand.
void PaintSoundIcon(HWND h, HDC dc, const RECT& rc, EPainter painter) {
  // The parent's WM_CTLCOLORSTATIC answer gives the page's ground. Without one, the face colour is
  // used.
  HBRUSH ground = reinterpret_cast<HBRUSH>(
      ::SendMessageA(::GetParent(h), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(h)));
  ::FillRect(dc, &rc, ground ? ground : ::GetSysColorBrush(COLOR_BTNFACE));
  const COLORREF colour = ::GetSysColor(COLOR_BTNTEXT);
  HPEN pen = ::CreatePen(PS_SOLID, 1, colour);
  HBRUSH fill = ::CreateSolidBrush(colour);
  HGDIOBJ oldPen = ::SelectObject(dc, pen), oldBrush = ::SelectObject(dc, fill);
  // The picture is drawn on a 16-unit square grid, centred, at least 8 pixels. On a 32-pixel
  // square, at(8, 2) lands 16 right and 4 down from the square's corner.
  const int size = std::max<int>(8, std::min<int>(rc.right - rc.left, rc.bottom - rc.top));
  const int x = rc.left + (rc.right - rc.left - size) / 2, y = rc.top + (rc.bottom - rc.top - size) / 2;
  auto at = [&](int px, int py) { return POINT{x + px * size / 16, y + py * size / 16}; };
  if (painter == SPEAKER) {
    const POINT cone[] = {at(1, 6), at(4, 6), at(8, 2), at(8, 14), at(4, 10), at(1, 10)};
    ::Polygon(dc, cone, 6);
    ::SelectObject(dc, ::GetStockObject(NULL_BRUSH));
    for (int r : {3, 6}) {
      // Each arc is the right side of a circle of radius 3 or 6 grid units around (9, 8), drawn
      // counterclockwise from its lower end to its upper end.
      const POINT from = at(9 + r / 2, 8 - r), to = at(9 + r / 2, 8 + r);
      const POINT centre = at(9, 8);
      const int d = r * size / 16;
      ::Arc(dc, centre.x - d, centre.y - d, centre.x + d, centre.y + d, to.x, to.y, from.x, from.y);
    }
  } else {
    const POINT top = at(5, 1), bottom = at(11, 10);
    ::RoundRect(dc, top.x, top.y, bottom.x, bottom.y, size / 3, size / 3);
    ::SelectObject(dc, ::GetStockObject(NULL_BRUSH));
    const POINT cupTop = at(3, 5), cupBottom = at(13, 12);
    ::Arc(dc, cupTop.x, cupTop.y - (cupBottom.y - cupTop.y), cupBottom.x, cupBottom.y, cupTop.x, cupTop.y,
          cupBottom.x, cupTop.y);
    const POINT stem = at(8, 12), foot = at(8, 15), footLeft = at(5, 15), footRight = at(11, 15);
    ::MoveToEx(dc, stem.x, stem.y, nullptr);
    ::LineTo(dc, foot.x, foot.y);
    ::MoveToEx(dc, footLeft.x, footLeft.y, nullptr);
    ::LineTo(dc, footRight.x + 1, footRight.y);
  }
  ::SelectObject(dc, oldPen);
  ::SelectObject(dc, oldBrush);
  ::DeleteObject(pen);
  ::DeleteObject(fill);
}

// The ring of the login animation on the panel's ground. The lit dot
// follows the clock, so every window showing it turns alike.
void PaintLoginAnimation(HWND h, HDC dc, const RECT& rc) {
  // Here the ground comes from the parent's WM_CTLCOLORBTN answer.
  HBRUSH ground = reinterpret_cast<HBRUSH>(
      ::SendMessageA(::GetParent(h), WM_CTLCOLORBTN, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(h)));
  ::FillRect(dc, &rc, ground ? ground : ::GetSysColorBrush(COLOR_BTNFACE));
  const int size = std::min<int>(rc.right - rc.left, rc.bottom - rc.top);
  const int cx = (rc.left + rc.right) / 2, cy = (rc.top + rc.bottom) / 2;
  const int ring = size * 3 / 10, dot = std::max(2, size / 14);
  // The lit dot moves every 120 ms, so a tick count of 1000 lights dot 0.
  const int lit = static_cast<int>(::GetTickCount() / kAnimationStepMs % kAnimationDots);
  const COLORREF litColour = ::GetSysColor(COLOR_HIGHLIGHT), dim = ::GetSysColor(COLOR_BTNSHADOW);
  HGDIOBJ oldPen = ::SelectObject(dc, ::GetStockObject(NULL_PEN));
  for (int i = 0; i < kAnimationDots; ++i) {
    // The angles of the dots, clockwise from the top: sin and cos of i * 45°.
    static const int kSin[kAnimationDots] = {0, 707, 1000, 707, 0, -707, -1000, -707};
    // kSin[(i + 2) % 8] is the sine 90° further on, which is the cosine. Dot 2 lands at (cx +
    // ring, cy), the three o'clock position.
    const int x = cx + ring * kSin[i] / 1000, y = cy - ring * kSin[(i + 2) % kAnimationDots] / 1000;
    // The dots just behind the lit one fade, as a trail.
    const int behind = (lit - i + kAnimationDots) % kAnimationDots;
    HBRUSH brush = ::CreateSolidBrush(behind == 0 ? litColour : dim);
    HGDIOBJ oldBrush = ::SelectObject(dc, brush);
    // Only the lit dot is one pixel larger and in the highlight colour.
    const int r = behind == 0 ? dot + 1 : dot;
    ::Ellipse(dc, x - r, y - r, x + r + 1, y + r + 1);
    ::SelectObject(dc, oldBrush);
    ::DeleteObject(brush);
  }
  ::SelectObject(dc, oldPen);
}

LRESULT CALLBACK PainterProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data) {
  const EPainter painter = static_cast<EPainter>(data);
  // wParam points to the probe's list of drawn parts; every painter answers 1, handled.
  if (msg == AfxLayoutPartsMessage() && wParam) {
    // What the painter draws of its caption: the split button's caption; the
    // bar and the arrows draw none.
    if (painter == SPLIT_BUTTON)
      reinterpret_cast<std::vector<tagAfxDrawnPart>*>(wParam)->push_back(
          tagAfxDrawnPart{CaptionRect(h), CString(TextOf(h).c_str()), CaptionSize(h)});
    return 1;
  }
  switch (msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if (painter == SPLIT_BUTTON) {
        RECT rc;
        ::GetClientRect(h, &rc);
        // A press on the arrow part is not passed on, so the button is never pushed and the redraw
        // below is skipped.
        if (GET_X_LPARAM(lParam) >= rc.right - kSplitArrowWidth) {
          ::PostMessageA(::GetParent(h), WM_SPLIT_DROPDOWN, reinterpret_cast<WPARAM>(h), 0);
          return 0;
        }
      }
      break;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = ::BeginPaint(h, &ps);
      RECT rc;
      ::GetClientRect(h, &rc);
      LRESULT state = ::SendMessageA(h, BM_GETSTATE, 0, 0);
      if (painter == SPLIT_BUTTON) PaintSplitButton(h, dc, rc, state);
      else if (painter == SIDE_BAR) PaintSideBar(h, dc, rc, state);
      else if (painter == SPEAKER || painter == MICROPHONE) PaintSoundIcon(h, dc, rc, painter);
      else if (painter == LOGIN_ANIMATION) PaintLoginAnimation(h, dc, rc);
      else PaintArrowButton(h, dc, rc, state, painter);
      ::EndPaint(h, &ps);
      return 0;
    }
    // Painting covers the whole client area, so no erase is done first.
    case WM_ERASEBKGND:
      return 1;
    case WM_TIMER:
      if (painter == LOGIN_ANIMATION && wParam == kAnimationTimer) {
        // A hidden ring is not repainted; the next tick catches it up.
        if (::IsWindowVisible(h)) ::InvalidateRect(h, nullptr, FALSE);
        return 0;
      }
      break;
    case WM_NCDESTROY:
      // The same subclass id 1 as SetWindowSubclass is removed before the window goes.
      if (painter == LOGIN_ANIMATION) ::KillTimer(h, kAnimationTimer);
      ::RemoveWindowSubclass(h, PainterProc, 1);
      break;
    default:
      break;
  }
  LRESULT result = ::DefSubclassProc(h, msg, wParam, lParam);
  // The system's button draws itself at once when its state changes: the
  // skin's look goes back over it.
  switch (msg) {
    case BM_SETSTATE:
    case BM_SETCHECK:
    case BM_CLICK:
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_ENABLE:
    case WM_SETTEXT:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CAPTURECHANGED:
      ::RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
      break;
    default:
      break;
  }
  return result;
}

}  // namespace

bool AttachPainter(HWND hWnd, int kind, const char* skinClass) {
  EPainter painter = EPainter(0);
  // The split-button kind wins over any skin class.
  if (kind == SKIN_KIND_SPLITBUTTON) {
    painter = SPLIT_BUTTON;
  } else if (skinClass && strcmp(skinClass, "chatsplitebtn") == 0) {
    painter = SIDE_BAR;
  } else if (skinClass && strcmp(skinClass, "loginanimatebtn") == 0) {
    painter = LOGIN_ANIMATION;
  } else if (skinClass) {
    for (const tagArrowClass& a : kArrowClasses)
      if (strcmp(skinClass, a.skinClass) == 0) painter = a.painter;
  }
  if (!painter) return false;
  ::SetWindowSubclass(hWnd, PainterProc, 1, static_cast<DWORD_PTR>(painter));
  // The timer repeats until WM_NCDESTROY kills it.
  if (painter == LOGIN_ANIMATION) ::SetTimer(hWnd, kAnimationTimer, kAnimationStepMs, nullptr);
  ::InvalidateRect(hWnd, nullptr, TRUE);
  return true;
}

}  // namespace ornalskin
