// Selection of the manager's image grid: clicks, Ctrl-clicks, marquee,
// select all, right clicks, and removals that keep indices in range.
#include <gtest/gtest.h>

#include <vector>

#include "GridSelection.h"

namespace glimra {
namespace {

using List = std::vector<int>;

TEST(GridSelectionTest, ClicksAndCtrlClicks) {
  CGridSelection s;
  s.Resize(6);
  s.Click(2, false);
  EXPECT_EQ(s.Current(), 2);
  EXPECT_FALSE(s.HasMultiSelection());

  s.Click(4, true);  // Ctrl-click on another item clears the current item
  EXPECT_EQ(s.Current(), -1);
  s.Click(1, true);
  EXPECT_EQ(s.List(), (List{1, 4}));
  EXPECT_TRUE(s.HasMultiSelection());
  s.Click(4, true);  // Ctrl-click on a marked item unmarks it
  EXPECT_EQ(s.List(), List{1});

  s.Click(3, false);
  EXPECT_EQ(s.Current(), 3);
  EXPECT_TRUE(s.List().empty());
  s.Click(0, true);
  s.Click(5, true);
  s.ClickNothing();  // empty space clears the marks, keeps the current item
  EXPECT_TRUE(s.List().empty());
  s.Click(3, false);
  s.ClickNothing();
  EXPECT_EQ(s.Current(), 3);

  s.Click(9, false);  // out of range: ignored
  EXPECT_EQ(s.Current(), 3);
}

TEST(GridSelectionTest, MarqueeSelectAllAndRightClick) {
  CGridSelection s;
  s.Resize(5);
  s.Click(0, false);
  s.MarqueeMark({});
  EXPECT_EQ(s.Current(), 0);  // nothing hit: the current item stays
  s.MarqueeMark({3, 1, 7});
  EXPECT_EQ(s.Current(), -1);
  EXPECT_EQ(s.List(), (List{1, 3}));
  s.MarqueeMark({2});  // only adds
  EXPECT_EQ(s.List(), (List{1, 2, 3}));

  EXPECT_FALSE(s.RightClick(2));  // a marked item keeps the multi-selection
  EXPECT_EQ(s.List(), (List{1, 2, 3}));
  EXPECT_TRUE(s.RightClick(4));  // an unmarked one becomes the only selection
  EXPECT_EQ(s.Current(), 4);
  EXPECT_TRUE(s.List().empty());

  s.SelectAll();
  EXPECT_EQ(s.Current(), -1);
  EXPECT_EQ(s.List(), (List{0, 1, 2, 3, 4}));
  EXPECT_TRUE(s.IsMarked(4));
  EXPECT_FALSE(s.IsMarked(5));
  EXPECT_FALSE(s.SetMarked(-1, true));
}

TEST(GridSelectionTest, RemovalsKeepEveryIndexInRange) {
  CGridSelection s;
  s.Resize(6);
  s.SetHot(5);
  s.Click(5, false);
  s.Remove(5);  // the last item, hovered and current
  EXPECT_EQ(s.Hot(), -1);
  EXPECT_EQ(s.Current(), -1);
  EXPECT_EQ(s.Count(), 5);

  s.Click(4, false);
  s.Remove(1);
  EXPECT_EQ(s.Current(), 3);  // follows its item

  s.Click(0, true);
  s.Click(2, true);
  s.Click(3, true);
  s.RemoveMany({3, 0, 0});
  EXPECT_EQ(s.Count(), 2);
  EXPECT_EQ(s.List(), List{1});  // item 2 moved to 1

  s.Remove(7);  // out of range: nothing
  EXPECT_EQ(s.Count(), 2);
  s.Resize(0);
  EXPECT_TRUE(s.List().empty());
  EXPECT_FALSE(s.HasMultiSelection());
}

}  // namespace
}  // namespace glimra
