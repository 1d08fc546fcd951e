/*
 * Tests the peer-information rules and the history pager. The peer-information rules cover the
 * level from on-line minutes and its icon HTML, age in years, interest texts from bit flags,
 * shortened appraisal words, and the placement and escaping of appraisal tags. The history pager
 * splits records into thirty-record pages and reads a typed page number.
 */
#include <gtest/gtest.h>

#include <set>

#include "HistoryPaging.h"
#include "PeerInfoRules.h"

namespace {

using namespace chat;

// Counts the occurrences of what in s, overlapping ones included, because each search resumes one
// byte past the last hit.
int Count(const std::string& s, const std::string& what) {
  int n = 0;
  for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
  return n;
}

TEST(PeerInfo, LevelsAndTheirIcons) {
  struct {
    int32_t minutes;
    int level;
  } levels[] = {{0, 0}, {1199, 0}, {1200, 1}, {2999, 1}, {3000, 2}, {5400, 3}, {-60, 0}};
  // The thresholds seen are 1200 minutes for level 1, 3000 for level 2 and 5400 for level 3;
  // negative minutes stay at 0.
  for (const auto& c : levels) EXPECT_EQ(c.level, LevelFromMinutes(c.minutes)) << c.minutes;

  struct {
    int level, suns, moons, stars;
  } icons[] = {{0, 0, 0, 0}, {21, 1, 1, 1}, {3, 0, 0, 3}, {4, 0, 1, 0}, {35, 2, 0, 3}};
  // The icons count in base four: a star for each unit, a moon for each 4 and a sun for each 16.
  // So 21 = 16 + 4 + 1, and 35 = 2 x 16 + 3.
  for (const auto& c : icons) {
    std::string html = LevelIcons("C:\\T", c.level);
    EXPECT_EQ(c.suns, Count(html, "\\105.gif")) << c.level;
    EXPECT_EQ(c.moons, Count(html, "\\106.gif")) << c.level;
    EXPECT_EQ(c.stars, Count(html, "\\107.gif")) << c.level;
    // Whatever the level, the 108.gif image under the Face folder appears exactly once.
    EXPECT_EQ(1, Count(html, "<IMG border=0 hspace=0 alt=\"\" align=baseline src=\"C:\\T\\Face\\108.gif\">"));
  }
}

TEST(PeerInfo, AgeAndInterests) {
  // 1990-01-01 is day 32874; 2024-06-01 is day 45444.
  EXPECT_EQ(34, AgeInYears(32874, 45444.6));
  EXPECT_EQ(0, AgeInYears(45444, 45444.0));
  EXPECT_EQ(0, AgeInYears(45500, 45444.0));  // a birthday ahead
  EXPECT_EQ(0, AgeInYears(0, 45444.0));      // none known
  EXPECT_EQ("", InterestsText(0));
  // Bits 0 and 1 each add a word followed by three blanks, and bit 15 has its own word. A bit with
  // no text still adds the three blanks.
  EXPECT_EQ("生活休闲   购物   ", InterestsText(0x3));
  EXPECT_EQ("商业/金融   ", InterestsText(1u << 15));
  EXPECT_EQ("   ", InterestsText(1u << 20));  // bits 16..31 have no text
}

TEST(PeerInfo, AppraisalWordsAreCutAtWholeCharacters) {
  // GBK bytes: 热心 (4 bytes), 乐于助人的好人 (14 bytes), a乐于助人 (9 bytes).
  const std::string warm = "\xC8\xC8\xD0\xC4", helpful = "\xC0\xD6\xD3\xDA\xD6\xFA\xC8\xCB\xB5\xC4\xBA\xC3\xC8\xCB";
  EXPECT_EQ(warm, ShortAppraisal(warm));
  EXPECT_EQ("12345678", ShortAppraisal("12345678"));
  // Texts of up to 8 bytes are kept whole. Longer ones keep the whole characters that fit in 6
  // bytes and gain "...", so the 9-byte text keeps only 5 bytes.
  EXPECT_EQ("\xC0\xD6\xD3\xDA\xD6\xFA...", ShortAppraisal(helpful));
  // Six bytes would split the third character: two characters and the "a".
  EXPECT_EQ("a\xC0\xD6\xD3\xDA...", ShortAppraisal("a\xC0\xD6\xD3\xDA\xD6\xFA\xC8\xCB"));
}

TEST(PeerInfo, AtMostTwentyTagsAtDistinctPlacesNewestFirst) {
  std::vector<tagAppraisalEntry> entries;
  for (int i = 0; i < 25; ++i) entries.push_back({"w" + std::to_string(i), "", "a"});
  int draws = 0;
  // A poor random source that keeps naming taken places.
  std::string spans = AppraisalSpans(entries, [&] { return (draws++ * 7) % 3; });
  EXPECT_EQ(20, Count(spans, "<span "));
  EXPECT_EQ(std::string::npos, spans.find(">w4<"));  // the file's first five are left out
  // Only the 20 newest entries, w5 to w24, are placed, newest first.
  EXPECT_LT(spans.find(">w24<"), spans.find(">w23<"));
  std::set<std::string> places;
  for (size_t at = spans.find("top: "); at != std::string::npos; at = spans.find("top: ", at + 1))
    places.insert(spans.substr(at, spans.find("px; \"", at) - at));
  EXPECT_EQ(20u, places.size());
  EXPECT_NE(std::string::npos, spans.find("class=\"Class1\""));
  // No entries give an empty string.
  EXPECT_EQ("", AppraisalSpans({}, [] { return 0; }));
}

TEST(PeerInfo, AppraisalTextsFromOtherUsersAreEscaped) {
  std::vector<tagAppraisalEntry> entries = {
      {"<b onmouseover=x>", "bad\" onclick=\"y", "\"<script>"}};
  // A source that always returns 3 puts the single tag at position 3, which is top 130 and left
  // 10.
  std::string spans = AppraisalSpans(entries, [] { return 3; });
  EXPECT_EQ(std::string::npos, spans.find("<b "));
  EXPECT_EQ(std::string::npos, spans.find("<script>"));
  // The class keeps the second field with its quotes, blanks and equals signs removed.
  EXPECT_NE(std::string::npos, spans.find("class=\"badonclicky\""));
  // The title joins the third field, a fixed phrase and the first field, with <, > and quotes
  // escaped as entities.
  EXPECT_NE(std::string::npos, spans.find("title=\"&quot;&lt;script&gt; 这样描述到：&lt;b onmouseover=x&gt;\""));
  EXPECT_NE(std::string::npos, spans.find("top: 130px; left: 10px; "));  // position 3
}

TEST(HistoryPaging, PagesOfThirty) {
  struct {
    int records, pages, lastFrom, lastTo;
  } cases[] = {{0, 0, 0, 0}, {29, 1, 0, 29}, {30, 1, 0, 30}, {31, 2, 30, 31}, {61, 3, 60, 61}, {200, 7, 180, 200}};
  // Pages are numbered from 1 and hold 30 records each; from is inclusive and to is exclusive. For
  // example, 61 records give 3 pages, the last spanning 60 to 61, and 0 records give page 0
  // spanning 0 to 0.
  for (const auto& c : cases) {
    EXPECT_EQ(c.pages, HistoryPageCount(c.records)) << c.records;
    tagPageRange r = HistoryPageRange(c.pages, c.records);
    EXPECT_EQ(c.lastFrom, r.from) << c.records;
    EXPECT_EQ(c.lastTo, r.to) << c.records;
  }
  tagPageRange first = HistoryPageRange(1, 61);
  EXPECT_EQ(0, first.from);
  EXPECT_EQ(30, first.to);
}

TEST(HistoryPaging, TypedPages) {
  struct {
    const char* typed;
    int page;
  } cases[] = {{"0", 0}, {"3", 3}, {"02", 2}, {"ab", 0}, {"", 0}, {"4", 0}, {"-1", 0}, {"2x", 2}, {"99999", 0}};
  // With 3 pages, a leading number in range is taken, leading zeros and trailing letters allowed.
  // Anything else, such as 4, -1, 99999 or no digits, gives 0.
  for (const auto& c : cases) EXPECT_EQ(c.page, TypedHistoryPage(c.typed, 3)) << c.typed;
}

}  // namespace
