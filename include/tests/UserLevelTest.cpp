/*
 * Checks the level thresholds at their edges, how many sun, moon and star icons a level gets, and
 * that markup escaping replaces the five special characters while GBK bytes pass through
 * unchanged.
 */
#include <gtest/gtest.h>

#include <string>

#include "MarkupText.h"
#include "UserLevel.h"

namespace {

using namespace userlevel;

// Restarts the search one byte after each match, so overlapping occurrences are counted too.
int Count(const std::string& html, const std::string& part) {
  int n = 0;
  for (size_t at = html.find(part); at != std::string::npos; at = html.find(part, at + 1)) ++n;
  return n;
}

// 3000 minutes are 50 hours, and T(2) = 20 + 30 = 50, so the level is 2. Also, -59 / 60 truncates
// to 0 hours and gives level 0, while -60 gives -1 hour and -1.
TEST(UserLevel, LevelFromOnlineTime) {
  struct Case {
    int32_t value;
    int level;
  } cases[] = {{0, 0},    {1199, 0},  {1200, 1},  {2999, 1},  {3000, 2},        {5400, 3},
               {8399, 3}, {8400, 4},  {-60, -1},  {-59, 0},   {2147483647, 2673}};
  for (const auto& c : cases) EXPECT_EQ(c.level, LevelFromOnlineTime(c.value)) << c.value;
}

// Level 23 gives 23/16 = 1 sun, (23%16)/4 = 1 moon and 23%4 = 3 stars, and level 0 or -1 gives the
// level tag alone.
TEST(UserLevel, LevelIcons) {
  struct Case {
    int level, suns, moons, stars;
  } cases[] = {{0, 0, 0, 0}, {1, 0, 0, 1}, {3, 0, 0, 3}, {4, 0, 1, 0}, {16, 1, 0, 0}, {23, 1, 1, 3}, {-1, 0, 0, 0}};
  for (const auto& c : cases) {
    std::string html = LevelIconsHtml("C:\\V", c.level);
    EXPECT_EQ(c.suns, Count(html, "105.gif")) << c.level;
    EXPECT_EQ(c.moons, Count(html, "106.gif")) << c.level;
    EXPECT_EQ(c.stars, Count(html, "107.gif")) << c.level;
    EXPECT_EQ(1, Count(html, "C:\\V\\Face\\108.gif")) << c.level;
  }
}

TEST(MarkupText, EscapesTheFiveMarkupCharacters) {
  EXPECT_EQ("&lt;b onclick=&quot;x&apos;&quot;&gt;&amp;&lt;/b&gt;", markup::Escape("<b onclick=\"x'\">&</b>"));
  EXPECT_EQ("\xC4\xE3\xBA\xC3 plain", markup::Escape("\xC4\xE3\xBA\xC3 plain"));  // GBK passes unchanged
}

}  // namespace
