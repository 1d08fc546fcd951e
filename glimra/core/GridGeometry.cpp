/*
 * Turns item counts, sizes and mouse positions into rectangles and index ranges for two grids: the
 * picker's fixed pages of 15 by 8 cells, and the manager's scrolling grid, whose column count
 * follows the client width. Manager cells live in content coordinates: LayoutCells places them,
 * and VisibleRange and HitTest scan that same vector. No state is kept between calls.
 */
#include "GridGeometry.h"

#include <algorithm>
#include <cstdlib>

namespace glimra {

// Example: area 0,0,28,28 and a 16x16 picture give 6,6,22,22; a 28x28 picture is not strictly
// smaller and so fills the area.
tagGridRect PlacePicture(const tagGridRect& area, int w, int h) {
  if (area.Width() > w && area.Height() > h) {
    int cx = area.left + area.Width() / 2, cy = area.top + area.Height() / 2;
    return {cx - w / 2, cy - h / 2, cx - w / 2 + w, cy - h / 2 + h};
  }
  return area;
}

namespace picker {

// Example: k = 16 is column 1, row 1, which gives 31,31,59,59.
tagGridRect CellRect(int k) {
  int c = k % kColumns, r = k / kColumns;
  return {kOrigin + kPitch * c, kOrigin + kPitch * r, kOrigin + kCell + kPitch * c,
          kOrigin + kCell + kPitch * r};
}

int PageCount(int items) { return items <= 0 ? 0 : (items + kPerPage - 1) / kPerPage; }

// The start is computed in long long so a large page number cannot overflow. Example: page 1 of
// 130 items gives [120, 130).
void PageRange(int page, int items, int* first, int* last) {
  *first = *last = 0;
  if (page < 0 || items <= 0) return;
  long long begin = static_cast<long long>(page) * kPerPage;
  if (begin >= items) return;
  *first = static_cast<int>(begin);
  *last = static_cast<int>(std::min<long long>(items, begin + kPerPage));
}

tagGridRect PictureArea(const tagGridRect& cell, bool selected, bool hovered, Outline* outline) {
  if (hovered && !selected) {
    *outline = Outline::None;
    return cell;
  }
  *outline = selected ? Outline::Thick : Outline::Thin;
  return cell.Inflated(-3);
}

tagGridRect PreviewRect(const tagGridRect& cell, const tagGridRect& client) {
  int middle = client.left + client.Width() / 2;
  int x = cell.right > middle ? 1 : client.right - 1 - kPreviewSize;
  return {x, 1, x + kPreviewSize, 1 + kPreviewSize};
}

}  // namespace picker

namespace manager {

// Example: at width 200, x 20 ends at 70 and x 90 at 140, both within 180, but x 160 ends at 210,
// so there are 2 columns.
int ColumnCount(int clientWidth, int items) {
  int count = 0;
  for (int x = kMargin; x + kCell <= clientWidth - kMargin && count < items; x += kColumnPitch) ++count;
  return count;
}

// Integer division plus one full row covers a partly filled last row. Example: 7 items in 3
// columns give 2 * 90 + 20 + 90 = 290.
int ContentHeight(int items, int columns) {
  columns = std::max(1, columns);
  return (std::max(0, items) / columns) * kRowHeight + kMargin + kRowHeight;
}

int ClampScroll(int pos, int contentHeight, int page) {
  int limit = std::max(0, contentHeight - page);
  return std::max(0, std::min(pos, limit));
}

std::vector<tagGridRect> LayoutCells(int clientWidth, int items) {
  std::vector<tagGridRect> cells(static_cast<size_t>(std::max(0, items)));
  // No column fits (a narrow grid): nothing is laid out, and nothing loops.
  if (ColumnCount(clientWidth, items) == 0) return cells;
  int x = kMargin, y = kMargin;
  for (tagGridRect& cell : cells) {
    // This is the same fit test as ColumnCount, so full rows hold the number of columns it counts.
    if (x + kCell > clientWidth - kMargin) {  // the row is full
      y += kRowHeight;
      x = kMargin;
    }
    cell = {x, y, x + kCell, y + kCell};
    x += kColumnPitch;
  }
  return cells;
}

void VisibleRange(const std::vector<tagGridRect>& cells, int scroll, int clientHeight, int* first,
                  int* last) {
  *first = *last = 0;
  int n = static_cast<int>(cells.size());
  int i = 0;
  while (i < n && !cells[i].IsEmpty() && cells[i].bottom - scroll < 0) ++i;
  *first = *last = i;
  // Rows down to one row below the band, as the painting draws them.
  while (i < n && !cells[i].IsEmpty() && cells[i].bottom - scroll <= clientHeight + kRowHeight) ++i;
  *last = i;
}

int HitTest(const std::vector<tagGridRect>& cells, int x, int contentY) {
  for (size_t i = 0; i < cells.size(); ++i) {
    if (cells[i].IsEmpty()) break;
    if (cells[i].Contains(x, contentY)) return static_cast<int>(i);
  }
  return -1;
}

// Example: a hot cell 20,20,70,70 gives frame 12,12,78,78 and picture 14,14,76,76.
tagItemFrame ItemFrame(const tagGridRect& cell, bool currentOrMarked, bool hot) {
  if (hot && currentOrMarked) return {cell.Inflated(8), cell.Inflated(6), 2, true};
  if (hot) return {cell.Inflated(8), cell.Inflated(6), 1, false};
  if (currentOrMarked) return {cell, cell.Inflated(-2), 2, true};
  return {cell.Inflated(2), cell, 1, false};
}

bool MarqueeStarts(int pressX, int pressY, int x, int y) {
  return std::abs(x - pressX) > 5 || std::abs(y - pressY) > 5;
}

tagGridRect MarqueeRect(int pressX, int pressY, int pressScroll, int scroll, int x, int y) {
  // Example: a press at y 100 with scroll 0, now at scroll 30 and y 200, gives a rectangle from y
  // 70 to 200.
  int ax = pressX, ay = pressY - (scroll - pressScroll);
  return {std::min(ax, x), std::min(ay, y), std::max(ax, x), std::max(ay, y)};
}

// A marquee that lies wholly inside a cell covers none of its corners and does not catch it.
bool CornerInside(const tagGridRect& cell, const tagGridRect& m) {
  if (m.IsEmpty() || cell.IsEmpty()) return false;
  const int xs[2] = {cell.left, cell.right}, ys[2] = {cell.top, cell.bottom};
  for (int x : xs)
    for (int y : ys)
      if (m.Contains(x, y)) return true;
  return false;
}

}  // namespace manager

}  // namespace glimra
