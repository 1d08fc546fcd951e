#include "GbkText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// GBK bytes written out so the test reads the same in every build:
// "我的" = CE D2 B5 C4; "表" = B1 ED; "\x95\x5C" is a character whose trail byte is '\'.
const char kWoDe[] = "\xCE\xD2\xB5\xC4";
const char kPathWithTrail5C[] = "C:\\d\\\x95\x5C.txt";

TEST(GbkText, CopyBoundedCutsOnlyAtCharacterBoundaries) {
  struct Case { const char* src; size_t capacity; const char* want; } cases[] = {
      {"abc", 4, "abc"},
      {"abcd", 4, "abc"},
      {kWoDe, 5, kWoDe},          // both characters fit with the NUL
      {kWoDe, 4, "\xCE\xD2"},     // the second would be split: dropped whole
      {kWoDe, 2, ""},             // not even one character fits
      {"a\xCE\xD2", 3, "a"},
      {"", 1, ""},
      {"\xCE", 4, "\xCE"},        // a lone lead byte at the end is kept as one byte
  };
  for (const auto& c : cases) {
    char buf[16];
    memset(buf, 'X', sizeof buf);
    size_t n = gbk::CopyBounded(buf, c.capacity, c.src);
    EXPECT_STREQ(buf, c.want) << "src=" << c.src << " cap=" << c.capacity;
    EXPECT_EQ(n, strlen(c.want));
    EXPECT_EQ(buf[c.capacity], 'X') << "wrote past the field";
  }
}

TEST(GbkText, CopyBoundedHandlesNullAndZeroCapacity) {
  char buf[4] = "zz";
  EXPECT_EQ(gbk::CopyBounded(buf, 0, "abc"), 0u);
  EXPECT_STREQ(buf, "zz");
  EXPECT_EQ(gbk::CopyBounded(buf, sizeof buf, nullptr), 0u);
  EXPECT_STREQ(buf, "");
}

TEST(GbkText, TruncateKeepsWholeCharacters) {
  EXPECT_EQ(gbk::Truncate(kWoDe, 3), "\xCE\xD2");
  EXPECT_EQ(gbk::Truncate(kWoDe, 4), kWoDe);
  EXPECT_EQ(gbk::Truncate("abc", 10), "abc");
}

TEST(GbkText, FindLastSkipsTrailBytes) {
  EXPECT_EQ(gbk::FindLast(kPathWithTrail5C, '\\'), 4);  // not the trail byte at 6
  EXPECT_EQ(gbk::FindLast("no-slash", '\\'), -1);
  EXPECT_EQ(gbk::FindLast(nullptr, '\\'), -1);
  EXPECT_EQ(gbk::FindLast("a\\b\\", '\\'), 3);
}

// A folder named by a character whose trail byte is 0x5C stays whole, and
// that byte never cuts; either separator cuts; no separator gives the
// fallback.
TEST(GbkText, FolderAndFileNameCutAtTheLastRealSeparator) {
  struct Case {
    const char* path;
    const char* folder;
    const char* name;
  } const cases[] = {
      {"C:\\\x95\x5C\\Vesk.exe", "C:\\\x95\x5C", "Vesk.exe"},
      {"C:\\a\x95\\Vesk.exe", "C:", "a\x95\\Vesk.exe"},  // 0x95 0x5C is one character, not a separator
      {"/opt/vesk/CorvanService", "/opt/vesk", "CorvanService"},
      {"h/Upload\\b\x95\x5C.gif", "h/Upload", "b\x95\x5C.gif"},
      {"C:\\Vesk.exe", "C:", "Vesk.exe"},
      {"Vesk.exe", ".", "Vesk.exe"},
      {"", ".", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(gbk::FolderOf(c.path), c.folder) << c.path;
    EXPECT_EQ(gbk::FileNameOf(c.path), c.name) << c.path;
  }
  EXPECT_EQ(gbk::FolderOf("Vesk.exe", ""), "");
}

// Names from the network, a catalogue or a store are joined to a folder only
// when they stay in it.
TEST(GbkText, BareFileNamesStayInTheirFolder) {
  struct Case {
    std::string name;
    bool bare;
  } const cases[] = {
      {"a.bmp", true},
      {"\xC4\x5C.bmp", true},  // a trail byte 0x5C is no separator
      {"\xD5", false},          // a lead byte without its trail
      {"", false},
      {".", false},
      {"..", false},
      {". .", false},
      {"a..b.gif", true},  // dots inside a name lead nowhere
      {"..\\x.bmp", false},
      {"dir\\a.bmp", false},
      {"a/b.bmp", false},
      {"c:x.bmp", false},
      {"a?.gif", false},
      {"a|b", false},
      {std::string("a\x01"), false},
      {"a\x7F", false},
      {std::string(255, 'n'), true},
      {std::string(256, 'n'), false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.bare, gbk::IsBareFileName(c.name)) << c.name;
}

}  // namespace
