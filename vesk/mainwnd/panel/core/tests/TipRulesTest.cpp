/*
 * Checks how a friend's appraisal texts become one line of HTML: newest first, each escaped inside
 * a span, joined by commas, at most 20 spans, under a 38-byte budget. The first item that would
 * pass the budget becomes "..." and ends the line; for example 30 a's plus a comma plus 10 b's is
 * 41 bytes, so the older text turns into "...".
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TipRules.h"

namespace {

using namespace panel;

// Each search restarts one byte after the last match, so overlapping matches are counted as well.
int Count(const std::string& html, const std::string& part) {
  int n = 0;
  for (size_t at = html.find(part); at != std::string::npos; at = html.find(part, at + 1)) ++n;
  return n;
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
