// Geometry of the emoticon grids: the picker's paged grid of 28x28 cells, the
// manager's scrolling grid of 50x50 cells, picture placement, the hover
// preview and the marquee. Pure functions, portable (no <windows.h>).
#pragma once

#include <vector>

namespace glimra {

// A rectangle as Windows has it: right and bottom are outside.
struct tagGridRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool IsEmpty() const { return right <= left || bottom <= top; }
  bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
  tagGridRect Inflated(int d) const { return {left - d, top - d, right + d, bottom + d}; }
  tagGridRect Offset(int dx, int dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }
  bool operator==(const tagGridRect& o) const {
    return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
  }
};

// Where a picture of w x h goes in area: at its own size, centred (halves
// truncated), when the area is strictly wider and higher; else stretched.
tagGridRect PlacePicture(const tagGridRect& area, int w, int h);

// ---- the picker's grid: pages of 15 x 8 cells of 28 x 28 ----
namespace picker {
const int kColumns = 15, kRows = 8, kPerPage = kColumns * kRows;
const int kOrigin = 2, kCell = 28, kGap = 1, kPitch = kCell + kGap;
const int kPreviewSize = 100;

// Cell k (0..119) of a page: column k mod 15, row k div 15.
tagGridRect CellRect(int k);
// Items divided by 120, rounded up.
int PageCount(int items);
// Item indices [first, last) shown on a page.
void PageRange(int page, int items, int* first, int* last);

enum class Outline { None, Thin, Thick };
// The cell rule: the outline drawn around a cell and the picture area.
// hovered+selected and selected: thick, shrunk by 3; hovered: none, full cell;
// neither: thin, shrunk by 3.
tagGridRect PictureArea(const tagGridRect& cell, bool selected, bool hovered, Outline* outline);

// The hover preview: 100 x 100 at y = 1, in the upper corner away from the
// hovered cell (left when the cell's right edge lies right of the middle).
tagGridRect PreviewRect(const tagGridRect& cell, const tagGridRect& client);
}  // namespace picker

// ---- the manager's grid: 50 x 50 cells, 20 and 40 apart, scrolling ----
namespace manager {
const int kMargin = 20, kCell = 50, kHGap = 20, kVGap = 40;
const int kColumnPitch = kCell + kHGap, kRowHeight = kCell + kVGap;
const int kLineStep = 50, kPageStep = 100;

// Columns that fit in a client width, at most as many as there are items.
int ColumnCount(int clientWidth, int items);
// Content height for the scroll range: (items / columns) * 90 + 20 + 90,
// columns taken as at least 1.
int ContentHeight(int items, int columns);
// A scroll position kept within 0 .. content - page (0 when all fits).
int ClampScroll(int pos, int contentHeight, int page);

// Cells of every item in content coordinates (client y plus the scroll
// position) for a client width; all empty when no column fits. Layout covers
// every item, so hit tests and marquees see the same cells as the painting.
std::vector<tagGridRect> LayoutCells(int clientWidth, int items);
// The items whose cells meet the visible band [scroll, scroll + clientHeight).
void VisibleRange(const std::vector<tagGridRect>& cells, int scroll, int clientHeight, int* first,
                  int* last);
// The first item whose cell contains the content point, or -1.
int HitTest(const std::vector<tagGridRect>& cells, int x, int contentY);

// How an item is framed: the frame rectangle, the picture area, and the pen.
struct tagItemFrame {
  tagGridRect frame;
  tagGridRect picture;
  int penWidth;
  bool accent;  // the selected colour, else the plain border colour
};
tagItemFrame ItemFrame(const tagGridRect& cell, bool currentOrMarked, bool hot);

// A press becomes a marquee after more than 5 pixels of movement either way.
bool MarqueeStarts(int pressX, int pressY, int x, int y);
// The marquee in client coordinates: from the press point (moved up by what
// the grid scrolled since the press) to the current point, normalised.
tagGridRect MarqueeRect(int pressX, int pressY, int pressScroll, int scroll, int x, int y);
// Whether one corner of the cell lies in the marquee (left and top
// inclusive, right and bottom exclusive).
bool CornerInside(const tagGridRect& cell, const tagGridRect& marquee);
}  // namespace manager

}  // namespace glimra
