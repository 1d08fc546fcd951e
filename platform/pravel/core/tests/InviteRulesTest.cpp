#include <gtest/gtest.h>

#include "InviteRules.h"

namespace {

using namespace pravel;

const std::string kFriends = "\xCE\xD2\xB5\xC4\xBA\xC3\xD3\xD1";   // 我的好友
const std::string kStrangers = "\xC4\xB0\xC9\xFA\xC8\xCB";          // 陌生人
const std::string kBlackList = "\xBA\xDA\xC3\xFB\xB5\xA5";          // 黑名单

TEST(InviteRules, OnlyFriendsOutsideTheGroupAreOffered) {
  std::vector<tagInviteCandidate> users = {
      {10002, "a", kFriends},   // offered
      {10001, "me", kFriends},  // the user himself
      {10003, "b", kFriends},   // already a member
      {10004, "c", kStrangers}, {10005, "d", kBlackList},
      {10006, "e", "classmates"},  // a user-made group: offered
      {10002, "a", kFriends},      // listed twice
      {10007, "f", ""},            // a group member without friend group
      {0, "zero", kFriends},
  };
  std::vector<tagInviteCandidate> offered = InvitableFriends(users, 10001, {10003, 10001});
  ASSERT_EQ(2u, offered.size());
  EXPECT_EQ(10002, offered[0].id);
  EXPECT_EQ(10006, offered[1].id);
}

TEST(InviteRules, LinesAndTexts) {
  EXPECT_EQ("abc(10002)", CandidateLine({10002, "abc", kFriends}));
  EXPECT_EQ("10002", CandidateLine({10002, "", kFriends}));
  struct Case {
    std::string typed, expected;
  } cases[] = {
      {"  hello \r\n", "hello"},
      {"", "\xD2\xBB\xC6\xF0\xC0\xB4group\xB0\xC9"},  // 一起来group吧
      {"   ", "\xD2\xBB\xC6\xF0\xC0\xB4group\xB0\xC9"},
      // 60 double-byte characters after one byte: cut before the 50th, never inside one.
      {"x" + std::string(120, '\xB0'), "x" + std::string(98, '\xB0')},
  };
  for (const Case& c : cases) EXPECT_EQ(c.expected, InvitationText(c.typed, "group")) << c.typed;
}

}  // namespace
