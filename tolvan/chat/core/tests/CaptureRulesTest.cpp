/*
 * Tests the screen-capture selection rules: which handle or region a point hits, how dragging a
 * handle or the body reshapes the rectangle, spanning from two corners given in either order, and
 * which handles are drawn on small frames.
 */
#include <gtest/gtest.h>

#include "CaptureRules.h"

namespace {

using namespace chat;

TEST(CaptureRules, HitTestingOfHandlesInsideAndOutside) {
  const tagSelRect r{100, 100, 200, 160};  // centre (150, 130)
  struct {
    int x, y, code;
  } cases[] = {
      {100, 100, 0},  {96, 96, 0},   {103, 103, 0}, {104, 104, kHitInside}, {95, 100, kHitNothing},
      {150, 100, 1},  {200, 100, 2}, {100, 130, 3}, {200, 130, 4},          {100, 160, 5},
      {150, 160, 6},  {200, 160, 7}, {203, 163, 7}, {204, 160, kHitNothing},  // the right edge is excluded
      {150, 130, kHitInside},        {199, 140, kHitInside},                 {250, 130, kHitNothing},
  };
  // Handles are numbered 0 to 7 in reading order, from top-left to bottom-right. Each hit box runs
  // from 4 pixels before its point to 3 after it, so (96,96) and (103,103) hit handle 0 while
  // (95,100) hits nothing.
  for (const auto& c : cases) EXPECT_EQ(c.code, HitTestSelection(r, c.x, c.y)) << c.x << "," << c.y;
  // Overlapping handles of a tiny selection: the first in code order wins.
  EXPECT_EQ(0, HitTestSelection({10, 10, 14, 14}, 12, 12));
}

TEST(CaptureRules, HandleDragsMoveTheirEdgesAndAMoveKeepsTheSize) {
  const tagSelRect r{100, 100, 200, 160};
  struct {
    int code, x, y;
    tagSelRect expected;
  } cases[] = {
      {0, 90, 80, {90, 80, 200, 160}},   {1, 0, 90, {100, 90, 200, 160}},  {2, 220, 90, {100, 90, 220, 160}},
      {3, 95, 0, {95, 100, 200, 160}},   {4, 210, 0, {100, 100, 210, 160}}, {5, 90, 170, {90, 100, 200, 170}},
      {6, 0, 170, {100, 100, 200, 170}}, {7, 210, 170, {100, 100, 210, 170}},
      {kHitInside, 300, 300, {290, 295, 390, 355}},  // offset (10, 5) kept
      {4, 50, 0, {100, 100, 50, 160}},   // past the opposite edge: inverted
  };
  // The last two arguments are the grab offset, and only a move uses it here. Pointer (300,300)
  // with offset (10,5) puts the top-left at (290,295) and keeps the 100 x 60 size.
  for (const auto& c : cases) EXPECT_EQ(c.expected, DragSelection(r, c.code, c.x, c.y, 10, 5)) << c.code;
  // Dragging the right edge to 50 leaves right below left, which IsEmpty reports; Normalised swaps
  // the edges to span 50 to 100.
  EXPECT_TRUE(DragSelection(r, 4, 50, 0, 0, 0).IsEmpty());
  EXPECT_EQ((tagSelRect{50, 100, 100, 160}), Normalised(DragSelection(r, 4, 50, 0, 0, 0)));
}

TEST(CaptureRules, EitherDragDirectionSpansTheSameSelection) {
  EXPECT_EQ(SpanSelection(10, 20, 170, 150), SpanSelection(170, 150, 10, 20));
  // Any two opposite corners give the same rectangle: (170,20) and (10,150) still yield left 10
  // and top 20.
  EXPECT_EQ((tagSelRect{10, 20, 170, 150}), SpanSelection(170, 20, 10, 150));
  EXPECT_TRUE(SpanSelection(5, 5, 5, 40).IsEmpty());
}

TEST(CaptureRules, MiddleHandlesOnlyOnWideOrTallSelections) {
  const tagSelRect narrow{0, 0, 18, 100}, wide{0, 0, 19, 19};  // frames 20 x 102 and 21 x 21
  // The top and bottom middle handles depend on the frame's width, the left and right ones on its
  // height; 20 pixels hides them and 21 shows them.
  EXPECT_FALSE(IsHandleDrawn(narrow, 1));
  EXPECT_FALSE(IsHandleDrawn(narrow, 6));
  EXPECT_TRUE(IsHandleDrawn(narrow, 3));
  EXPECT_TRUE(IsHandleDrawn(wide, 1));
  EXPECT_TRUE(IsHandleDrawn(wide, 4));
  // Corners are drawn even on a 2 x 2 selection.
  for (int corner : {0, 2, 5, 7}) EXPECT_TRUE(IsHandleDrawn({0, 0, 2, 2}, corner));
}

}  // namespace
