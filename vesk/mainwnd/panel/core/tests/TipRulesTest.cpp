#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TipRules.h"

namespace {

using namespace panel;

int Count(const std::string& html, const std::string& part) {
  int n = 0;
  for (size_t at = html.find(part); at != std::string::npos; at = html.find(part, at + 1)) ++n;
  return n;
}

TEST(TipRules, LevelFromOnlineTime) {
  struct Case {
    int32_t value;
    int level;
  } cases[] = {{0, 0},    {1199, 0},  {1200, 1},  {2999, 1},  {3000, 2},        {5400, 3},
               {8399, 3}, {8400, 4},  {-60, -1},  {-59, 0},   {2147483647, 2673}};
  for (const auto& c : cases) EXPECT_EQ(c.level, LevelFromOnlineTime(c.value)) << c.value;
}

TEST(TipRules, LevelIcons) {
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

TEST(TipRules, AppraisalsNewestFirstWithinTheBudgetAndEscaped) {
  EXPECT_EQ("<span>cd</span>,<span>ab</span>", AppraisalHtml({"ab", "cd"}));
  EXPECT_EQ("<span>...</span>", AppraisalHtml({std::string(40, 'x')}));
  EXPECT_EQ("<span>" + std::string(30, 'a') + "</span>,<span>...</span>",
            AppraisalHtml({std::string(10, 'b'), std::string(30, 'a')}));
  EXPECT_EQ("", AppraisalHtml({}));
  // 38 bytes stay; 39 bytes end the line.
  EXPECT_EQ("<span>" + std::string(38, 'z') + "</span>", AppraisalHtml({std::string(38, 'z')}));
  EXPECT_EQ("<span>...</span>", AppraisalHtml({std::string(39, 'z')}));
  EXPECT_EQ("<span>&lt;img src=x&gt; &amp; &quot;</span>", AppraisalHtml({"<img src=x> & \""}));
  // At most 20 (empty texts stay within the budget).
  std::vector<std::string> many(25, "");
  EXPECT_EQ(20, Count(AppraisalHtml(many), "<span></span>"));
  // 20 one-byte texts and their commas are 39 bytes: the last becomes "...".
  std::vector<std::string> twenty(20, "a");
  EXPECT_EQ(19, Count(AppraisalHtml(twenty), "<span>a</span>"));
  EXPECT_EQ(1, Count(AppraisalHtml(twenty), "<span>...</span>"));
}

}  // namespace
