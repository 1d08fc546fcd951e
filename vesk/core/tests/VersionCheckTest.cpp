/*
 * Tests the version comparison that picks how the program reacts to a server's major and minor
 * version, and the checks and joining of version text for the updater's command line.
 */
#include <gtest/gtest.h>

#include "VersionCheck.h"

namespace {

using namespace versioncheck;

// Each own value is read as major in the high 16 bits and minor in the low 16. The cases expect
// that a major differing either way asks then quits, and a differing minor under the same major
// updates quietly even when the server's is lower (own 1.5 against 1.3). Values near 0xFFFF must
// compare as unsigned.
TEST(VersionCheck, MajorAsksMinorUpdatesQuietly) {
  struct Case {
    uint32_t own;
    uint16_t major, minor;
    EAction action;
  } cases[] = {
      {0x00010000, 1, 0, EAction::kNone},          {0x00010000, 2, 0, EAction::kAskThenQuit},
      {0x00010000, 1, 3, EAction::kUpdateQuietly}, {0x00010005, 1, 3, EAction::kUpdateQuietly},  // older too
      {0x00020000, 1, 0, EAction::kAskThenQuit},   {0xFFFF8000, 0xFFFF, 0x8000, EAction::kNone},     // unsigned
      {0x80000001, 0x8000, 1, EAction::kNone},
  };
  for (const auto& c : cases) EXPECT_EQ(c.action, Compare(c.own, c.major, c.minor)) << std::hex << c.own;
}

// The cases expect 32 characters to pass and 33 to fail. The command line is version, '@', the
// number and '@', then the folder with a backslash appended.
TEST(VersionCheck, OnlySafeTextsReachTheUpdater) {
  struct Case {
    const char* text;
    bool safe;
  } cases[] = {{"2.1.0", true},       {"v2_1-beta", true},     {"", false},
               {"1@2@C:\\evil", false}, {"1 /S", false},        {"a\"b", false},
               {"x\ty", false},         {"abc\\..", false},      {"123456789012345678901234567890123", false},
               {"12345678901234567890123456789012", true}, {"\xC4\xE3", false}};
  for (const auto& c : cases) EXPECT_EQ(c.safe, IsSafeVersionText(c.text)) << c.text;
  EXPECT_EQ("2.1.0@1@C:\\Vesk\\Renova\\", UpdaterCommandLine("2.1.0", 1, "C:\\Vesk\\Renova"));
  EXPECT_EQ("2.1.0@2@D:\\R\\", UpdaterCommandLine("2.1.0", 2, "D:\\R"));
}

}  // namespace
