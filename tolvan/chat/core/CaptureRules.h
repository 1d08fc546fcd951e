// The screen capture's selection rules without windows: which handle of the
// selection a point hits, what a drag of a handle or of the whole selection
// does to it, which handles are drawn, and the rectangle a first drag spans.
// Portable.
#pragma once

namespace chat {

struct tagSelRect {
  int left, top, right, bottom;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  // Empty or inverted: nothing to draw or copy.
  bool IsEmpty() const { return right <= left || bottom <= top; }
  bool operator==(const tagSelRect& o) const {
    return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
  }
};

// Hit codes: 0..7 the handles (top-left, top, top-right, left, right,
// bottom-left, bottom, bottom-right), kHitInside inside on no handle,
// kHitNothing elsewhere.
constexpr int kHitInside = 100;
constexpr int kHitNothing = -1;

// A handle's centre (code 0..7) on the rectangle's corners and middles.
void HandleCentre(const tagSelRect& r, int code, int& x, int& y);
// Handles are 8 x 8 boxes around their centre (right and bottom edges
// excluded), tested in code order.
int HitTestSelection(const tagSelRect& r, int x, int y);
// Which edges a handle moves.
bool MovesLeft(int code);
bool MovesTop(int code);
bool MovesRight(int code);
bool MovesBottom(int code);
// The rectangle after the mouse went to (x, y) while dragging with code:
// a handle moves its edges (no reordering, so a drag past the opposite edge
// inverts the rectangle); kHitInside moves the whole rectangle keeping the
// cursor's offset (offsetX, offsetY) from its top-left corner.
tagSelRect DragSelection(const tagSelRect& r, int code, int x, int y, int offsetX, int offsetY);
// The rectangle a first drag from start to current spans, ordered.
tagSelRect SpanSelection(int startX, int startY, int currentX, int currentY);
// Ordered edges of a rectangle that a handle drag may have inverted.
tagSelRect Normalised(const tagSelRect& r);
// Whether handle code is drawn: corners always, the top and bottom middles
// when the frame (the rectangle grown by 1) is wider than 20, the left and
// right middles when it is taller than 20.
bool IsHandleDrawn(const tagSelRect& r, int code);

}  // namespace chat
