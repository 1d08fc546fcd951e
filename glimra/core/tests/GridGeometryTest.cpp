// Geometry of the picker's and the manager's image grids.
#include <gtest/gtest.h>

#include "GridGeometry.h"

namespace glimra {
namespace {

TEST(PickerGridTest, CellsPagesAndPlacement) {
  EXPECT_EQ(picker::CellRect(0), (tagGridRect{2, 2, 30, 30}));
  EXPECT_EQ(picker::CellRect(14), (tagGridRect{408, 2, 436, 30}));
  EXPECT_EQ(picker::CellRect(15), (tagGridRect{2, 31, 30, 59}));
  EXPECT_EQ(picker::CellRect(119), (tagGridRect{408, 205, 436, 233}));  // a page needs 436 x 233

  struct { int items, pages; } pages[] = {{0, 0}, {1, 1}, {120, 1}, {121, 2}, {124, 2}, {240, 2}, {241, 3}};
  for (const auto& p : pages) EXPECT_EQ(picker::PageCount(p.items), p.pages) << p.items;
  int first = -1, last = -1;
  picker::PageRange(1, 121, &first, &last);  // page 1 of 121 items: one item in the first cell
  EXPECT_EQ(first, 120);
  EXPECT_EQ(last, 121);
  picker::PageRange(2, 121, &first, &last);
  EXPECT_EQ(first, last);
  picker::PageRange(-1, 121, &first, &last);
  EXPECT_EQ(first, last);

  // A 24x24 picture: stretched to 22x22 in a plain cell, its own size
  // centred when the cell is hovered and not selected.
  const tagGridRect cell = picker::CellRect(0);
  picker::Outline outline;
  tagGridRect area = picker::PictureArea(cell, false, false, &outline);
  EXPECT_EQ(outline, picker::Outline::Thin);
  EXPECT_EQ(PlacePicture(area, 24, 24), (tagGridRect{5, 5, 27, 27}));
  area = picker::PictureArea(cell, false, true, &outline);
  EXPECT_EQ(outline, picker::Outline::None);
  EXPECT_EQ(PlacePicture(area, 24, 24), (tagGridRect{4, 4, 28, 28}));
  area = picker::PictureArea(cell, true, true, &outline);
  EXPECT_EQ(outline, picker::Outline::Thick);
  EXPECT_EQ(area, (tagGridRect{5, 5, 27, 27}));
  // Strictly larger only: a 28x28 picture in the 28x28 cell is stretched (same size).
  EXPECT_EQ(PlacePicture(cell, 28, 28), cell);
  EXPECT_EQ(PlacePicture(tagGridRect{0, 0, 100, 100}, 33, 20), (tagGridRect{34, 40, 67, 60}));

  // The preview goes to the corner away from the hovered cell.
  const tagGridRect client{0, 0, 440, 239};
  EXPECT_EQ(picker::PreviewRect(picker::CellRect(0), client), (tagGridRect{339, 1, 439, 101}));
  EXPECT_EQ(picker::PreviewRect(picker::CellRect(14), client), (tagGridRect{1, 1, 101, 101}));
}

TEST(ManagerGridTest, ColumnsContentHeightAndScrolling) {
  struct { int width, items, columns; } columns[] = {
      {440, 100, 6}, {440, 3, 3}, {440, 0, 0}, {90, 5, 1}, {89, 5, 0}, {20, 5, 0}, {0, 5, 0}, {160, 9, 2}};
  for (const auto& c : columns)
    EXPECT_EQ(manager::ColumnCount(c.width, c.items), c.columns) << c.width << " " << c.items;
  EXPECT_EQ(manager::ContentHeight(13, 6), 2 * 90 + 110);
  EXPECT_EQ(manager::ContentHeight(5, 0), 5 * 90 + 110);
  EXPECT_EQ(manager::ContentHeight(0, 6), 110);
  EXPECT_EQ(manager::ClampScroll(500, 400, 300), 100);
  EXPECT_EQ(manager::ClampScroll(-50, 400, 300), 0);
  EXPECT_EQ(manager::ClampScroll(50, 100, 300), 0);  // all fits
}

TEST(ManagerGridTest, LayoutHitTestAndVisibleBand) {
  std::vector<tagGridRect> cells = manager::LayoutCells(440, 14);
  ASSERT_EQ(cells.size(), 14u);
  EXPECT_EQ(cells[0], (tagGridRect{20, 20, 70, 70}));
  EXPECT_EQ(cells[5], (tagGridRect{370, 20, 420, 70}));
  EXPECT_EQ(cells[6], (tagGridRect{20, 110, 70, 160}));
  EXPECT_EQ(cells[13], (tagGridRect{90, 200, 140, 250}));
  EXPECT_EQ(manager::HitTest(cells, 25, 25), 0);
  EXPECT_EQ(manager::HitTest(cells, 75, 25), -1);   // between cells
  EXPECT_EQ(manager::HitTest(cells, 95, 205), 13);

  int first = 0, last = 0;
  manager::VisibleRange(cells, 0, 100, &first, &last);  // rows 0 and 1, the next one below the band
  EXPECT_EQ(first, 0);
  EXPECT_EQ(last, 12);
  manager::VisibleRange(cells, 160, 100, &first, &last);  // row 1 ends at the band's top: still drawn
  EXPECT_EQ(first, 6);
  EXPECT_EQ(last, 14);

  // A grid narrower than 90 pixels lays out nothing (and the layout ends).
  for (int width : {89, 30, 0, -5}) {
    cells = manager::LayoutCells(width, 10);
    EXPECT_EQ(manager::HitTest(cells, 25, 25), -1) << width;
    manager::VisibleRange(cells, 0, 500, &first, &last);
    EXPECT_EQ(first, last) << width;
  }
}

TEST(ManagerGridTest, FramesAndMarquee) {
  const tagGridRect c{20, 20, 70, 70};
  auto f = manager::ItemFrame(c, true, true);
  EXPECT_EQ(f.frame, c.Inflated(8));
  EXPECT_EQ(f.picture, c.Inflated(6));
  EXPECT_TRUE(f.accent);
  EXPECT_EQ(f.penWidth, 2);
  f = manager::ItemFrame(c, false, true);
  EXPECT_EQ(f.frame, c.Inflated(8));
  EXPECT_FALSE(f.accent);
  f = manager::ItemFrame(c, false, false);
  EXPECT_EQ(f.frame, c.Inflated(2));
  EXPECT_EQ(f.picture, c);
  f = manager::ItemFrame(c, true, false);
  EXPECT_EQ(f.frame, c);
  EXPECT_EQ(f.picture, c.Inflated(-2));

  EXPECT_FALSE(manager::MarqueeStarts(100, 100, 105, 105));
  EXPECT_TRUE(manager::MarqueeStarts(100, 100, 106, 100));
  EXPECT_TRUE(manager::MarqueeStarts(100, 100, 100, 94));

  // Drawn upwards after the grid scrolled 50 down: the anchor moves up with it.
  EXPECT_EQ(manager::MarqueeRect(100, 120, 0, 50, 30, 10), (tagGridRect{30, 10, 100, 70}));
  // Wholly inside a cell: no corner inside. Touching one corner: marked.
  EXPECT_FALSE(manager::CornerInside(c, tagGridRect{30, 30, 60, 60}));
  EXPECT_TRUE(manager::CornerInside(c, tagGridRect{60, 60, 100, 100}));
  EXPECT_TRUE(manager::CornerInside(c, tagGridRect{0, 0, 21, 21}));   // left-top corner, inclusive
  EXPECT_FALSE(manager::CornerInside(c, tagGridRect{0, 0, 20, 20}));  // right edge exclusive
  EXPECT_FALSE(manager::CornerInside(c, tagGridRect{10, 10, 10, 90}));  // zero width
}

}  // namespace
}  // namespace glimra
