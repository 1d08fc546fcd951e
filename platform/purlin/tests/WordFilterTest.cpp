// The word filter: list reading and matching by whole characters.
#include <gtest/gtest.h>

#include <string>

#include "WordFilter.h"

namespace {

using purlin::CWordFilter;

#define ZHONGJIANG "\xD6\xD0\xBD\xB1"  // 中奖
#define HUIKUAN "\xBB\xE3\xBF\xEE"     // 汇款

TEST(WordFilter, ReadsOneWordPerLineAndSkipsCommentsAndBlanks) {
  CWordFilter f;
  f.Load("# comment\r\n\r\n  " ZHONGJIANG "  \r\nSpam Word\n\t#not a word\nlast");
  EXPECT_EQ(f.Words(), (std::vector<std::string>{ZHONGJIANG, "spamword", "last"}));
}

TEST(WordFilter, DropsOverlongWordsAndStopsAtTheWordLimit) {
  CWordFilter f;
  f.Load(std::string(CWordFilter::kMaxWord + 1, 'a') + "\nok\n");
  EXPECT_EQ(f.Words(), std::vector<std::string>{"ok"});
  std::string many;
  for (size_t i = 0; i < CWordFilter::kMaxWords + 5; ++i) many += "w" + std::to_string(i) + "\n";
  f.Load(many);
  EXPECT_EQ(f.Words().size(), CWordFilter::kMaxWords);
}

TEST(WordFilter, TellsWhetherATextMayBeSent) {
  CWordFilter f;
  f.Load(ZHONGJIANG "\nbad\n");
  struct Case { const char* text; bool passes; } cases[] = {
      {"", true},
      {"hello", true},
      {"you won " ZHONGJIANG "!", false},
      {"\xD6\xD0 \xBD\xB1", false},         // a blank inside the word hides nothing
      {"BAD words", false},                 // ASCII case does not matter
      {"b a d", false},
      {"badge", false},                     // a word inside a longer one still counts
      {HUIKUAN, true},
      // The word's bytes across two characters: 'X' + 中 then 奖's first byte
      // are not the word; here D6 D0 BD B1 appear only from the second byte on.
      {"\xB0\xD6\xD0\xBD\xB1\xA1", true},
      {"\xB0\xA1" ZHONGJIANG, false},
  };
  for (const Case& c : cases) EXPECT_EQ(f.Passes(c.text), c.passes) << c.text;
  EXPECT_TRUE(f.Passes(nullptr));
}

TEST(WordFilter, AnEmptyListRefusesNothing) {
  CWordFilter f;
  f.Load("");
  EXPECT_TRUE(f.Passes(ZHONGJIANG));
  f.Load("# only comments\n\n   \n");
  EXPECT_TRUE(f.Words().empty());
}

}  // namespace
