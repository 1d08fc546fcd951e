// The group tab strips: layout, scrolling by arrows, hover, selection and the
// manager's add-group tab.
#include <gtest/gtest.h>

#include <vector>

#include "TabStripModel.h"

namespace glimra {
namespace {

const tagGridRect kClient{0, 0, 200, 26};

TEST(TabStripModelTest, TabsThatFitShowNoArrows) {
  CTabStripModel strip(30, false);
  strip.Layout({30, 20}, kClient);
  EXPECT_EQ(strip.TabRects()[0], (tagGridRect{0, 1, 38, 25}));
  EXPECT_EQ(strip.TabRects()[1], (tagGridRect{40, 1, 68, 25}));
  EXPECT_FALSE(strip.Overflow());
  EXPECT_EQ(strip.LastDrawn(), 2);
  EXPECT_EQ(strip.LeftArrow(), (tagGridRect{170, 0, 185, 26}));
  EXPECT_EQ(strip.RightArrow(), (tagGridRect{185, 0, 200, 26}));
  // Arrow clicks do nothing without overflow.
  auto press = strip.LeftDown(190, 10, 200);
  EXPECT_EQ(press.newTab, -1);
  EXPECT_EQ(strip.FirstVisible(), 0);

  // A strip without tabs draws only its background and never selects.
  CTabStripModel empty(30, false);
  empty.Layout({}, kClient);
  EXPECT_FALSE(empty.Overflow());
  EXPECT_EQ(empty.LeftDown(5, 5, 200).newTab, -1);
  EXPECT_FALSE(empty.MouseMove(5, 5));
}

TEST(TabStripModelTest, SelectionAndHover) {
  CTabStripModel strip(30, false);
  strip.SetSelection(0);
  strip.Layout({30, 20, 20}, kClient);
  auto press = strip.LeftDown(45, 10, 200);
  EXPECT_EQ(press.newTab, 1);
  EXPECT_EQ(press.previous, 0);
  EXPECT_EQ(strip.Selection(), 1);
  // The selected tab again: nothing.
  EXPECT_EQ(strip.LeftDown(45, 10, 200).newTab, -1);

  EXPECT_TRUE(strip.MouseMove(5, 10));
  EXPECT_EQ(strip.Hover(), 0);
  EXPECT_FALSE(strip.Tick(5, 10));  // still on it
  EXPECT_TRUE(strip.Tick(150, 10));
  EXPECT_EQ(strip.Hover(), -1);

  // Erasing tabs keeps the selection and hover in range.
  strip.SetHover(2);
  strip.Erase(2);
  EXPECT_EQ(strip.Hover(), -1);
  EXPECT_EQ(strip.Selection(), 1);
  strip.Erase(0);
  EXPECT_EQ(strip.Selection(), 0);
  strip.Erase(0);
  EXPECT_EQ(strip.Selection(), -1);
  EXPECT_FALSE(strip.Tick(5, 10));
}

TEST(TabStripModelTest, ArrowsScrollByWholeTabs) {
  // Eight tabs of 40 (+8) pixels in 200: the fourth would cross 170.
  CTabStripModel strip(30, false);
  const std::vector<int> widths(8, 40);
  strip.Layout(widths, kClient);
  EXPECT_TRUE(strip.Overflow());
  EXPECT_EQ(strip.LastDrawn(), 3);
  // A tab under the arrows cannot be clicked.
  EXPECT_EQ(strip.LeftDown(160, 10, 200).newTab, -1);

  // The left arrow at the start stays there and disables itself.
  strip.LeftDown(175, 10, 200);
  EXPECT_EQ(strip.FirstVisible(), 0);
  EXPECT_TRUE(strip.LeftState().disabled);

  // The right arrow advances one tab a click until nothing reaches past
  // client right - 90, then it is disabled.
  int clicks = 0;
  while (!strip.RightState().disabled && clicks < 20) {
    strip.LeftDown(190, 10, 200);
    bool add = false;
    strip.LeftUp(190, 10, &add);
    strip.Layout(widths, kClient);
    ++clicks;
  }
  EXPECT_EQ(strip.FirstVisible(), 6);  // tabs 6 and 7 end at 98 <= 110
  EXPECT_EQ(clicks, 7);
  EXPECT_TRUE(strip.Overflow());
  EXPECT_FALSE(strip.LeftState().disabled);
  EXPECT_EQ(strip.ScrollOffset(), 6 * 50);

  // Hovering a tab after scrolling keeps its highlight while the cursor rests on it.
  EXPECT_TRUE(strip.MouseMove(10, 10));
  EXPECT_EQ(strip.Hover(), 6);
  EXPECT_FALSE(strip.Tick(10, 10));
  EXPECT_EQ(strip.Hover(), 6);

  // Back with the left arrow; the right arrow is enabled again.
  strip.LeftDown(175, 10, 200);
  EXPECT_EQ(strip.FirstVisible(), 5);
  EXPECT_FALSE(strip.RightState().disabled);
  // All fits again after tabs go: the strip returns to its start.
  strip.Layout({10}, kClient);
  EXPECT_EQ(strip.FirstVisible(), 0);
  EXPECT_FALSE(strip.Overflow());
}

TEST(TabStripModelTest, ManagerStripAddsAGroupTab) {
  CTabStripModel strip(90, true);
  strip.SetSelection(0);
  strip.Layout({30, 20}, kClient);
  EXPECT_EQ(strip.AddTab(), (tagGridRect{73, 1, 103, 25}));  // 5 right of the last tab
  // Pressing and releasing on it asks for a group; the selection stays.
  auto press = strip.LeftDown(80, 10, 200);
  EXPECT_EQ(press.newTab, -1);
  EXPECT_TRUE(strip.AddPressed());
  bool add = false;
  EXPECT_TRUE(strip.LeftUp(80, 10, &add));
  EXPECT_TRUE(add);
  EXPECT_FALSE(strip.AddPressed());
  EXPECT_EQ(strip.Selection(), 0);
  // The release alone decides.
  strip.LeftDown(150, 10, 200);
  strip.LeftUp(80, 10, &add);
  EXPECT_TRUE(add);
  strip.LeftUp(150, 10, &add);
  EXPECT_FALSE(add);

  // Hovering it clears the tab hover; leaving it clears its highlight.
  strip.MouseMove(5, 10);
  EXPECT_EQ(strip.Hover(), 0);
  strip.MouseMove(80, 10);
  EXPECT_EQ(strip.Hover(), -1);
  EXPECT_TRUE(strip.AddHot());
  EXPECT_TRUE(strip.Tick(150, 10));
  EXPECT_FALSE(strip.AddHot());

  // With more tabs than fit in the strip less 90, it sits at r - 90 with the arrows after it.
  strip.Layout(std::vector<int>(5, 40), kClient);
  EXPECT_TRUE(strip.Overflow());
  EXPECT_EQ(strip.AddTab(), (tagGridRect{110, 0, 140, 26}));
  EXPECT_EQ(strip.LeftArrow(), (tagGridRect{140, 0, 155, 26}));
  EXPECT_EQ(strip.RightArrow(), (tagGridRect{155, 0, 170, 26}));
  EXPECT_EQ(strip.LastDrawn(), 2);

  // No tab at all: the add tab has no height and is never hit.
  strip.Reset();
  strip.Layout({}, kClient);
  EXPECT_TRUE(strip.AddTab().IsEmpty());
  strip.LeftUp(10, 0, &add);
  EXPECT_FALSE(add);
}

}  // namespace
}  // namespace glimra
