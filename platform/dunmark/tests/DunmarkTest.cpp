/*
 * Exercises the dunmark data model through its public calls: group kinds taken from the fixed
 * group names, the area list, user order and relations, moves between groups, communities,
 * per-account config files and the flat XML reader and writer. Each DunmarkModel case starts with
 * a friends group and one other group, so a case that puts a user in the black-list group relies
 * on AddUser creating that group. The config and user-data cases write files into the current
 * folder through Dunmark_SetDataFolder and OpenUserDirectory.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "Dunmark.h"
#include "FlatXmlFile.h"
#include "ImIdText.h"

namespace {

const char* kFriends = DUNMARK_GROUP_FRIENDS;
const char* kStrangers = DUNMARK_GROUP_STRANGERS;
const char* kBlack = DUNMARK_GROUP_BLACKLIST;
// A name outside the fixed group names, so its kind is 3, as the table in KindsFollowTheFixedNames
// expects.
const char* kColleagues = "\xCD\xAC\xCA\xC2";  // 同事

// Allocates a new user each call; the tests hand it to the model and never delete it themselves.
CFriendUser* Friend(int64_t id, const char* nick = "n") { return new CFriendUser(id, nick, 1); }

class DunmarkModel : public ::testing::Test {
 protected:
  void SetUp() override {
    model.AddGroup(new CGroup(kFriends, GROUP_KIND_FRIENDS));
    model.AddGroup(new CGroup(kColleagues, GROUP_KIND_OTHER));
  }
  CCurrentUser model;
};

// Expected kinds: strangers 0, black list 1, friends 2, and 3 for any other name, the empty name
// included.
TEST(DunmarkGroups, KindsFollowTheFixedNames) {
  struct Case { const char* name; unsigned char kind; } cases[] = {
      {kStrangers, 0}, {kBlack, 1}, {kFriends, 2}, {kColleagues, 3}, {"", 3}};
  for (const auto& c : cases) EXPECT_EQ(Dunmark_GroupKindOf(c.name), c.kind) << c.name;
}

TEST_F(DunmarkModel, AreaNumbersNameTheirProvincesAndOutliveTheUsersData) {
  // GetUserArea gives the empty string for any index without a name, here because no list is set
  // yet.
  EXPECT_EQ("", model.GetUserArea(0));  // no list yet
  model.SetUserAreas({"\xB1\xB1\xBE\xA9\xCA\xD0", "\xCC\xEC\xBD\xF2\xCA\xD0"});  // 北京市, 天津市
  struct Case { int index; const char* name; } cases[] = {
      {0, "\xB1\xB1\xBE\xA9\xCA\xD0"}, {1, "\xCC\xEC\xBD\xF2\xCA\xD0"}, {2, ""}, {-1, ""}};
  for (const auto& c : cases) EXPECT_EQ(c.name, model.GetUserArea(c.index)) << c.index;
  // The area list set above still answers after clear_All.
  model.clear_All();  // a log-off
  EXPECT_EQ("\xCC\xEC\xBD\xF2\xCA\xD0", model.GetUserArea(1));
}

// Users in friend-list groups (2 in friends, 4 in colleagues) come first, and GetFriendCount
// counts only those two; the stranger 1, the black-listed 3 and the member-only 5 follow in that
// order.
TEST_F(DunmarkModel, FriendsComeFirstInIndexOrder) {
  model.AddStranger(Friend(1));
  model.AddUser(Friend(2), kFriends);
  model.AddUser(Friend(3), kBlack);
  model.AddUser(Friend(4), kColleagues);
  model.AddUser(Friend(5), new CCommunityMemberInfo(7, 5), false);  // member only
  ASSERT_EQ(model.GetUserCount(), 5);
  ASSERT_EQ(model.GetFriendCount(), 2);
  int64_t order[] = {2, 4, 1, 3, 5};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(model.GetUserByIndex(i)->GetUserId(), order[i]) << i;
  // Indexes outside 0..count-1 give nullptr rather than failing.
  EXPECT_EQ(model.GetUserByIndex(5), nullptr);
  EXPECT_EQ(model.GetUserByIndex(-1), nullptr);
  // A created black-list group got its kind from its name.
  EXPECT_EQ(model.GetGroupByName(kBlack)->GetGroupInfo()->get_mbyType(), GROUP_KIND_BLACKLIST);
}

// Every lookup goes by the id's decimal text from ImIdText, so ids above 2^31 and 2^40 must keep
// all their digits on the way there and back.
TEST_F(DunmarkModel, RelationsHoldForIdsBeyond32Bits) {
  const int64_t big = (int64_t(1) << 31) + 5;  // "%ld" of its low 32 bits would be negative
  const int64_t huge = (int64_t(1) << 40) + 7;
  model.AddUser(Friend(big), kBlack);
  model.AddStranger(Friend(huge));
  model.AddUser(Friend(10002), kFriends);
  struct Case { int64_t id; bool black, stranger, isFriend; } cases[] = {
      {big, true, false, false}, {huge, false, true, false}, {10002, false, false, true}};
  for (const auto& c : cases) {
    std::string text = ImIdText(c.id);
    EXPECT_EQ(model.IsBlackList(text.c_str()), c.black) << text;
    EXPECT_EQ(model.IsStranger(text.c_str()), c.stranger) << text;
    EXPECT_EQ(model.IsFriend(text.c_str()), c.isFriend) << text;
    ASSERT_NE(model.GetAFriend(text.c_str()), nullptr);
    EXPECT_EQ(model.GetAFriend(text.c_str())->GetUserPrimaryInfo()->GetUserIdText(), text);
  }
  EXPECT_EQ(ImIdText(big), "2147483653");
}

// A second AddUser with a known id returns nullptr and keeps the first entry, so the nickname
// stays "first"; a second group with a known name is refused and the count stays at 2.
TEST_F(DunmarkModel, AddingAKnownUserFreesTheNewEntry) {
  ASSERT_NE(model.AddUser(Friend(2, "first"), kFriends), nullptr);
  EXPECT_EQ(model.AddUser(Friend(2, "second"), kColleagues), nullptr);
  EXPECT_EQ(model.GetAFriend("2")->GetUserPrimaryInfo()->GetNickName(), "first");
  EXPECT_FALSE(model.AddGroup(new CGroup(kFriends, 2)));
  EXPECT_EQ(model.GetGroupCounts(), 2);
}

// Moving a temporary user into a group makes it a friend; moving a friend needs its current group
// named correctly.
TEST_F(DunmarkModel, MovesBetweenGroups) {
  model.AddStranger(Friend(1));
  model.AddUser(Friend(2), kFriends);
  EXPECT_TRUE(model.ChgTempToGroup("1", kColleagues));
  EXPECT_TRUE(model.IsFriend("1"));
  EXPECT_FALSE(model.ChgTempToGroup("2", kColleagues));  // not a temporary user
  EXPECT_TRUE(model.ChgFriendtoGroup(kFriends, model.GetAFriend("2"), kBlack));
  EXPECT_TRUE(model.IsBlackList("2"));
  EXPECT_FALSE(model.ChgFriendtoGroup(kFriends, model.GetAFriend("2"), kFriends));  // wrong old group
  // Deleting a non-fixed group sends its users to the friends group, as the check two lines down
  // shows for user 1.
  EXPECT_TRUE(model.DeleteFriendGroup(kColleagues));
  EXPECT_EQ(model.GetGroupByName(kColleagues), nullptr);
  EXPECT_EQ(model.GetAUser("1")->GetGroupPtr(), model.GetGroupByName(kFriends));
  EXPECT_FALSE(model.DeleteFriendGroup(kFriends));  // fixed groups stay
  EXPECT_FALSE(model.DelUser(kFriends, "2", true));  // not in that group
  // An empty group name removes the user from wherever it is, and afterwards GetUserFromAll no
  // longer finds it.
  EXPECT_TRUE(model.DelUser("", "2", true));
  EXPECT_EQ(model.GetUserFromAll("2"), nullptr);
}

TEST_F(DunmarkModel, CommunitiesKeepTheirMembers) {
  ASSERT_TRUE(model.AddCommunity(new CCommunity(20001, "g", 0)));
  EXPECT_FALSE(model.AddCommunity(new CCommunity(20001, "dup", 0)));
  CCommunity* c = model.GetCommunityByID(20001);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->GetGroupInfo()->get_mstrName(), "g");
  auto* m = new CCommunityMemberInfo(20001, 10003);
  m->SetRole(3);
  // A user added only as a community member gets no group, so GetAUser misses it while
  // GetUserFromAll finds it.
  CUser* u = model.AddUser(Friend(10003), m, true);
  ASSERT_NE(u, nullptr);
  EXPECT_EQ(u->GetGroupPtr(), nullptr);
  EXPECT_EQ(model.GetAUser("10003"), nullptr);        // not in a friend group
  EXPECT_NE(model.GetUserFromAll("10003"), nullptr);  // but known
  EXPECT_TRUE(c->IsInCommunity(10003));
  EXPECT_TRUE(c->IsManager(10003));
  // A friend who later turns up in the friend list joins its group.
  EXPECT_EQ(model.AddUser(Friend(10003), kFriends), u);
  EXPECT_TRUE(model.IsFriend("10003"));
  EXPECT_TRUE(c->DeleteMemberInfo(10003));
  EXPECT_FALSE(c->IsInCommunity(10003));
  EXPECT_TRUE(model.DelCommunity(20001));
  model.clear_All();
  EXPECT_EQ(model.GetUserCount(), 0);
  EXPECT_EQ(model.GetGroupCounts(), 0);
}

// Config files are kept per account id; 4000000001 does not fit a signed 32-bit value.
TEST(DunmarkConfig, SavesAndLoadsPerAccount) {
  Dunmark_SetDataFolder(".");
  CConfig a;
  a.get_moStyleCfg()->set_mlMainFormTop(120);
  a.get_moNotifyCfg()->set_mbOnline(false);
  a.get_moMenuCfg()->SetByte(4, 1);
  ASSERT_TRUE(a.SaveConfig(4000000001LL));

  CConfig b;
  ASSERT_TRUE(b.LoadConfig(4000000001LL));
  EXPECT_EQ(b.get_moStyleCfg()->get_mlMainFormTop(), 120);
  EXPECT_FALSE(b.get_moNotifyCfg()->get_mbOnline());
  EXPECT_EQ(b.get_moMenuCfg()->GetByte(4), 1);
  // Another account has its own (default) values.
  EXPECT_FALSE(b.LoadConfig(4000000002LL));
  EXPECT_EQ(b.get_moStyleCfg()->get_mlMainFormTop(), 0);
  EXPECT_TRUE(b.get_moNotifyCfg()->get_mbOnline());
}

// Each damaged content below must leave mlMainFormTop at its default of 0; the return value of
// LoadConfig is not checked here.
TEST(DunmarkConfig, DamagedFilesGiveDefaults) {
  Dunmark_SetDataFolder(".");
  CConfig a;
  ASSERT_TRUE(a.SaveConfig(77));
  const char* contents[] = {"", "garbage", "<Config><Style.mlMainFormTop>5", "<Config><a>1</b>",
                            "\xFF\xFE<<<>>>"};
  for (const char* text : contents) {
    // Overwrites the file SaveConfig just wrote, at the path CConfig gives for account 77.
    FILE* f = fopen(CConfig::PathFor(77).c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fputs(text, f);
    fclose(f);
    CConfig b;
    b.LoadConfig(77);
    EXPECT_EQ(b.get_moStyleCfg()->get_mlMainFormTop(), 0) << text;
  }
}

// Markup characters, a backslash between two GBK characters and an empty value all survive a
// format-and-parse round trip.
TEST(DunmarkFlatXml, RoundTripsEscapedGbkValues) {
  dunmark::ValueMap values = {{"A", "x<y>&z"}, {"B", "\xCE\xD2\\\xB5\xC4"}, {"C", ""}};
  EXPECT_EQ(dunmark::ParseFlatXml(dunmark::FormatFlatXml("Root", values)), values);
}

// The last-read system message number saved through one CUserPrimaryInfo is read back by another
// opened on the same file.
TEST(DunmarkUserData, KeepsSystemMessageNumbersInTheUserFolder) {
  CUserPrimaryInfo info;
  info.SetUserId(10001);
  std::string folder = info.OpenUserDirectory(".");
  ASSERT_FALSE(folder.empty());
  info.OpenXML(folder + "/UserData.xml");
  info.SetLastReadSysMsg(42);
  ASSERT_TRUE(info.SavaXML());
  CUserPrimaryInfo again;
  again.OpenXML(folder + "/UserData.xml");
  ASSERT_TRUE(again.LoadXML());
  EXPECT_EQ(again.GetLastReadSysMsg(), 42);
}

}  // namespace
