/*
 * Checks the settings rules against fixed cases: birthday day numbers in both directions with
 * their range and calendar checks, custom face extensions and names given path tricks, and the
 * nickname and GBK cut limits.
 */
#include <gtest/gtest.h>

#include "SettingsRules.h"

namespace {

using namespace pravel;

TEST(SettingsRules, BirthdayDayNumbersBothWays) {
  struct Case {
    int y, m, d;
    int32_t number;
  } cases[] = {{1900, 1, 1, 2}, {1900, 3, 1, 61}, {1970, 1, 1, 25569}, {2000, 2, 29, 36585}, {2026, 12, 14, 46370}};
  for (const auto& c : cases) {
    int32_t n = 0;
    ASSERT_TRUE(DayNumberFromDate(c.y, c.m, c.d, n)) << c.y;
    EXPECT_EQ(c.number, n) << c.y << "-" << c.m << "-" << c.d;
    int y = 0, m = 0, d = 0;
    ASSERT_TRUE(DateFromDayNumber(c.number, y, m, d));
    EXPECT_EQ(c.y, y);
    EXPECT_EQ(c.m, m);
    EXPECT_EQ(c.d, d);
  }
  int32_t n = 0;
  EXPECT_FALSE(DayNumberFromDate(2001, 2, 29, n));
  EXPECT_FALSE(DayNumberFromDate(1899, 12, 31, n));
  EXPECT_FALSE(DayNumberFromDate(2000, 13, 1, n));
  int y, m, d;
  // 0 lies before day 2, the first valid number, and 10000000 lies past the end of 2100.
  EXPECT_FALSE(DateFromDayNumber(0, y, m, d));
  EXPECT_FALSE(DateFromDayNumber(10000000, y, m, d));
}

TEST(SettingsRules, CustomFaceNamesNeverCarryThePath) {
  struct Case {
    const char* path;
    const char* ext;
  } cases[] = {{"C:\\pics\\me.JPG", ".jpg"}, {"a.png", ".png"}, {"x.jpeg", ".jpeg"}, {"a.exe", ""},
               {"C:\\dir.png\\file", ""},   {"noext", ""},      {"..\\..\\evil.bmp", ".bmp"}};
  for (const auto& c : cases) EXPECT_EQ(c.ext, CustomFaceExtension(c.path)) << c.path;
  EXPECT_EQ("10001_0000abcd.png", CustomFaceName(10001, 0xabcd, ".png"));
  EXPECT_EQ("", CustomFaceName(10001, 1, ".exe"));
  EXPECT_EQ("", CustomFaceName(10001, 1, ""));
  // An extension carrying a path is refused even though it ends in .png.
  EXPECT_EQ("", CustomFaceName(10001, 1, "\\..\\a.png"));
}

TEST(SettingsRules, NicknameAndSignatureLimits) {
  EXPECT_TRUE(IsValidNickName("abc"));
  EXPECT_FALSE(IsValidNickName("   "));
  EXPECT_FALSE(IsValidNickName(""));
  EXPECT_TRUE(IsValidNickName(std::string(31, 'a')));
  EXPECT_FALSE(IsValidNickName(std::string(32, 'a')));
  std::string gbk = std::string(30, 'a') + "\xC4\xE3";  // 32 bytes, the last character split at 31
  EXPECT_FALSE(IsValidNickName(gbk));
  // A cut at 31 falls inside the last two-byte character, so the whole character is dropped and 30
  // bytes remain.
  EXPECT_EQ(std::string(30, 'a'), CutGbk(gbk, 31));
  EXPECT_EQ(gbk, CutGbk(gbk, 32));
  EXPECT_EQ("ab", CutGbk("ab", 100));
}

}  // namespace
