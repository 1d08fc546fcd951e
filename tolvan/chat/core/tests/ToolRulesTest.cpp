#include <gtest/gtest.h>

#include "ToolRules.h"

namespace {

using namespace chat;

TEST(ToolRules, ShakeRefusalsWithAClock) {
  const long long t = 1700000000;
  struct {
    uint8_t status;
    bool active;
    long long now, last;
    EShakeCheck expected;
  } cases[] = {
      {2, false, t, 0, SHAKE_OK},                // the first shake
      {2, false, t + 4, t, SHAKE_TOO_OFTEN},      // 4 s after the last
      {2, false, t + 5, t, SHAKE_OK},             // 5 s after
      {3, false, t + 60, t, SHAKE_OK},            // away peers take shakes
      {0, true, t + 60, t, SHAKE_PEER_OFFLINE},   // off-line, whatever he did
      {1, false, t + 60, t, SHAKE_PEER_OFFLINE},  // invisible and quiet
      {1, true, t + 60, t, SHAKE_OK},             // invisible but wrote lately
      {0, false, t + 1, t, SHAKE_PEER_OFFLINE},   // off-line is told before too often
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.expected, CheckShake(c.status, c.active, c.now, c.last))
        << int(c.status) << " " << c.active << " " << c.now - c.last;
}

TEST(ToolRules, ThePickerSitsAboveTheToolBarAndNeverLeftOfTheScreen) {
  struct {
    int left, top, w, h, x, y;
  } cases[] = {
      {400, 600, 300, 200, 265, 400},
      {100, 600, 300, 200, 0, 400},  // near the left edge
      {135, 300, 300, 250, 0, 50},   // exactly 0
      {136, 300, 300, 250, 1, 50},
  };
  for (const auto& c : cases) {
    tagPoint p = PickerPosition(c.left, c.top, c.w, c.h);
    EXPECT_EQ(c.x, p.x) << c.left;
    EXPECT_EQ(c.y, p.y) << c.left;
  }
}

TEST(ToolRules, ScreenshotNamesNeverRepeatWithinASecond) {
  EXPECT_EQ("C:\\u\\Images\\1700000000.jpg", ScreenshotPath("C:\\u\\Images\\", 1700000000, 0));
  EXPECT_EQ("C:\\u\\Images\\1700000000_1.jpg", ScreenshotPath("C:\\u\\Images\\", 1700000000, 1));
  EXPECT_NE(ScreenshotPath("x\\", 5, 1), ScreenshotPath("x\\", 5, 2));
}

}  // namespace
