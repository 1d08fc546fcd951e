/*
 * Window-free geometry for the capture selection. HitTestSelection finds a handle from
 * HandleCentre's positions, and the Moves predicates tell DragSelection which edges a handle
 * carries. Normalised reorders a rectangle that a drag has inverted.
 */
#include "CaptureRules.h"

#include <algorithm>

namespace chat {

void HandleCentre(const tagSelRect& r, int code, int& x, int& y) {
  // Middles use integer halves: a rectangle from 0 to 9 has its middle at 4.
  int cx = r.left + r.Width() / 2, cy = r.top + r.Height() / 2;
  switch (code) {
    case 0: x = r.left; y = r.top; break;
    case 1: x = cx; y = r.top; break;
    case 2: x = r.right; y = r.top; break;
    case 3: x = r.left; y = cy; break;
    case 4: x = r.right; y = cy; break;
    case 5: x = r.left; y = r.bottom; break;
    case 6: x = cx; y = r.bottom; break;
    default: x = r.right; y = r.bottom; break;
  }
}

int HitTestSelection(const tagSelRect& r, int x, int y) {
  for (int code = 0; code < 8; ++code) {
    int cx, cy;
    HandleCentre(r, code, cx, cy);
    // Handles are tested before the inside, in code order, so where boxes overlap on a small
    // rectangle the lower code wins.
    if (x >= cx - 4 && x < cx + 4 && y >= cy - 4 && y < cy + 4) return code;
  }
  return x >= r.left && x < r.right && y >= r.top && y < r.bottom ? kHitInside : kHitNothing;
}

bool MovesLeft(int code) { return code == 0 || code == 3 || code == 5; }
bool MovesTop(int code) { return code == 0 || code == 1 || code == 2; }
bool MovesRight(int code) { return code == 2 || code == 4 || code == 7; }
bool MovesBottom(int code) { return code == 5 || code == 6 || code == 7; }

tagSelRect DragSelection(const tagSelRect& r, int code, int x, int y, int offsetX, int offsetY) {
  tagSelRect out = r;
  if (code == kHitInside) {
    out.left = x - offsetX;
    out.top = y - offsetY;
    // Width and height are taken from r, so moving the whole selection never resizes or reorders
    // it.
    out.right = out.left + r.Width();
    out.bottom = out.top + r.Height();
    return out;
  }
  if (MovesLeft(code)) out.left = x;
  if (MovesRight(code)) out.right = x;
  if (MovesTop(code)) out.top = y;
  if (MovesBottom(code)) out.bottom = y;
  return out;
}

tagSelRect SpanSelection(int startX, int startY, int currentX, int currentY) {
  return {std::min(startX, currentX), std::min(startY, currentY), std::max(startX, currentX),
          std::max(startY, currentY)};
}

tagSelRect Normalised(const tagSelRect& r) { return SpanSelection(r.left, r.top, r.right, r.bottom); }

bool IsHandleDrawn(const tagSelRect& r, int code) {
  // Example: a 19-wide rectangle has a 21-wide frame, so its top and bottom middles are drawn; at
  // 18 wide the frame is 20 and they are not.
  int frameW = r.Width() + 2, frameH = r.Height() + 2;
  if (code == 1 || code == 6) return frameW > 20;
  if (code == 3 || code == 4) return frameH > 20;
  return true;
}

}  // namespace chat
