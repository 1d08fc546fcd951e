// Paging of the result pages and of the message manager's history, the
// search rules of the history and the backup file's name.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "HistoryRules.h"
#include "ResultPaging.h"

using namespace social;

namespace {

// Fixes the process time zone to UTC so the calendar bounds and time text below do not depend on
// the machine. The change lasts for the rest of the process.
void UseUtc() {
#ifdef _WIN32
  _putenv("TZ=UTC0");
  _tzset();
#else
  setenv("TZ", "UTC", 1);
  tzset();
#endif
}

TEST(UserPaging, ShortAnswersEndThePagesAndFullOnesAskForMore) {
  CUserPaging p;
  // A new object starts on page 1.
  EXPECT_FALSE(p.Previous(10).act);  // page 1
  EXPECT_FALSE(p.Next(7).act);       // a short answer is the last page
  EXPECT_FALSE(p.Next(0).act);
  tagPageTurn t = p.Next(10);        // ten in memory, page 1 shown: ask for more
  EXPECT_TRUE(t.act && t.clearList && t.request);
  // The page stays 1 until the caller confirms with NextSent that the request went out.
  EXPECT_EQ(p.GetPage(), 1);
  p.NextSent();
  EXPECT_EQ(p.GetPage(), 2);
  // With 20 kept, going back from page 2 shows rows 0..9 and moves to page 1.
  t = p.Previous(20);
  EXPECT_TRUE(t.act);
  EXPECT_EQ(t.first, 0u);
  EXPECT_EQ(t.count, 10u);
  t = p.Next(20);  // page 2 is in memory
  EXPECT_FALSE(t.request);
  EXPECT_EQ(t.first, 10u);
  EXPECT_EQ(t.count, 10u);
  // Next on page 1 found rows 10..19 in memory and advanced itself to page 2.
  EXPECT_EQ(p.GetPage(), 2);
}

TEST(GroupPaging, ButtonsFollowTheTotal) {
  struct Case {
    int total, page;
    bool previous, next;
  } cases[] = {{25, 1, false, true}, {25, 2, true, true}, {25, 3, true, false},
               {10, 1, false, false}, {0, 1, true, false}, {11, 2, true, false}};
  // Each case reaches its page by NextDone calls after OnAnswer. A total of 25 gives 3 pages and
  // 11 gives 2. A total of 0 gives 0 pages, yet Previous is enabled because the page is not below
  // the count.
  for (const Case& c : cases) {
    CGroupPaging p;
    p.OnAnswer(c.total);
    for (int i = 1; i < c.page; ++i) p.NextDone(false);
    EXPECT_EQ(p.PreviousEnabled(), c.previous) << c.total << "/" << c.page;
    EXPECT_EQ(p.NextEnabled(), c.next) << c.total << "/" << c.page;
  }
}

TEST(GroupPaging, NextAsksTheServerOnceTheMemoryIsShown) {
  CGroupPaging p;
  p.OnAnswer(25);
  EXPECT_EQ(p.GetPageCount(), 3);
  // On page 1 with 10 kept nothing further is in memory, so Next asks the server. Unlike
  // CUserPaging, it never moves the page itself.
  tagPageTurn t = p.Next(10);
  EXPECT_TRUE(t.act && t.request);
  p.NextDone(false);
  EXPECT_EQ(p.GetPage(), 2);
  p.NextDone(true);  // a request that could not be sent keeps the page
  EXPECT_EQ(p.GetPage(), 2);
  t = p.Previous(20);
  EXPECT_EQ(t.first, 0u);
  EXPECT_EQ(p.GetPage(), 1);
  // On page 1 with 20 kept, rows 10..19 come from memory; only the following NextDone moves the
  // page.
  t = p.Next(20);
  EXPECT_FALSE(t.request);
  EXPECT_EQ(t.first, 10u);
  EXPECT_EQ(t.count, 10u);
  p.NextDone(false);
  p.NextDone(false);
  // Two more NextDone calls take the page from 1 to 3, the count set by a total of 25.
  EXPECT_FALSE(p.Next(25).act);  // on the last page
}

TEST(HistoryPaging, PagesOfThirtyAndTypedNumbers) {
  EXPECT_EQ(HistoryPageCount(0), 0);
  EXPECT_EQ(HistoryPageCount(30), 1);
  EXPECT_EQ(HistoryPageCount(31), 2);
  // History pages hold 30 rows. With 31 records, page 2 holds row 30 alone, and pages 0 and 3 are
  // empty. A typed page must be all digits, must not overflow, and must lie between 1 and the page
  // count.
  size_t first, count;
  HistoryPageRange(2, 31, first, count);
  EXPECT_EQ(first, 30u);
  EXPECT_EQ(count, 1u);
  HistoryPageRange(3, 31, first, count);
  EXPECT_EQ(count, 0u);
  HistoryPageRange(0, 31, first, count);
  EXPECT_EQ(count, 0u);
  int page = 0;
  EXPECT_TRUE(ParseHistoryPage("2", 2, page));
  EXPECT_EQ(page, 2);
  EXPECT_FALSE(ParseHistoryPage("0", 2, page));
  EXPECT_FALSE(ParseHistoryPage("3", 2, page));
  EXPECT_FALSE(ParseHistoryPage("", 2, page));
  EXPECT_FALSE(ParseHistoryPage("1x", 2, page));
  EXPECT_FALSE(ParseHistoryPage("99999999999", 2, page));
}

TEST(HistorySearch, KeywordAndTimeBound) {
  // The second number is the record's time and the last is the bound. A time of 99 falls before
  // 100 and fails, and an empty keyword never matches.
  EXPECT_TRUE(HistoryMatches("hello world", 100, "world", 100));
  EXPECT_FALSE(HistoryMatches("hello world", 99, "world", 100));
  EXPECT_FALSE(HistoryMatches("hello world", 100, "World", 0));  // case as typed
  EXPECT_FALSE(HistoryMatches("hello", 100, "", 0));
  // "\xB0\xA1" is one GBK character; "\xA1\xB0" across two characters is no match.
  EXPECT_FALSE(HistoryMatches("\xB0\xA1\xB0\xA1", 5, "\xA1\xB0", 0));
  EXPECT_TRUE(HistoryMatches("\xB0\xA1\xB0\xA1", 5, "\xB0\xA1", 0));
}

TEST(HistorySearch, TimeRangesCountBackInCalendarFields) {
  UseUtc();
  const time_t now = 1709208000;  // 2024-02-29 12:00:00 UTC
  EXPECT_EQ(TimeRangeOfText("最近一周"), RANGE_WEEK);
  EXPECT_EQ(TimeRangeOfText("最近三个月"), RANGE_THREE_MONTHS);
  EXPECT_EQ(TimeRangeOfText("最近一年"), RANGE_YEAR);
  EXPECT_EQ(TimeRangeOfText("全部"), RANGE_ALL);
  EXPECT_EQ(TimeRangeOfText(""), RANGE_ALL);
  // A week is exactly seven days of seconds. The three-month and year ranges go back in calendar
  // fields instead.
  EXPECT_EQ(TimeRangeBound(RANGE_WEEK, now), now - 7 * 86400);
  EXPECT_EQ(TimeRangeBound(RANGE_THREE_MONTHS, now), 1701259200);  // 2023-11-29
  EXPECT_EQ(TimeRangeBound(RANGE_YEAR, now), 1677672000);          // 2023-02-29 normalised to 2023-03-01
  EXPECT_EQ(TimeRangeBound(RANGE_ALL, now), 0);
  EXPECT_EQ(LocalTimeText(now), "2024-2-29 12:0:0");
  // A time of 0 gives empty text.
  EXPECT_EQ(LocalTimeText(0), "");
}

TEST(HistoryBackup, TheExtensionIsAddedUnlessPresentInAnyCase) {
  EXPECT_EQ(BackupFilePath("C:\\a\\b"), "C:\\a\\b.imbf");
  EXPECT_EQ(BackupFilePath("C:\\a\\b.imbf"), "C:\\a\\b.imbf");
  EXPECT_EQ(BackupFilePath("C:\\a\\b.IMBF"), "C:\\a\\b.IMBF");
  EXPECT_EQ(BackupFilePath("C:\\a\\b.txt"), "C:\\a\\b.txt.imbf");
  // .imbf is recognised only at the end, in any case; a name that merely ends in mbf still gets
  // the extension.
  EXPECT_EQ(BackupFilePath("mbf"), "mbf.imbf");
}

TEST(HistoryBackup, TheSuggestedFileIsTheNameInTheFolderWithoutForbiddenCharacters) {
  struct Case {
    const char* folder;
    std::string name;
    const char* path;
  } cases[] = {
      {"C:\\docs", "\xC7\xE0\xC7\xE0", "C:\\docs\\\xC7\xE0\xC7\xE0"},  // 青青 kept whole
      {"C:\\docs\\", "a/b:c*d?\"e<f>g|h\\i", "C:\\docs\\a_b_c_d__e_f_g_h_i"},
      {"C:\\docs", "\xB1\\", "C:\\docs\\\xB1\\"},  // a trail byte that looks like '\\' stays
      {"C:\\docs", "dots...", "C:\\docs\\dots"},
      {"C:\\docs", "", "C:\\docs\\_"},
      {"", "plain", "plain"},
  };
  // The folder gets one backslash unless it already ends in one, and an empty folder gives the
  // bare name. Forbidden characters become '_', trailing dots are dropped, and an empty name
  // becomes '_'.
  for (const Case& c : cases) EXPECT_EQ(SuggestedBackupPath(c.folder, c.name), c.path) << c.name;
}

}  // namespace
