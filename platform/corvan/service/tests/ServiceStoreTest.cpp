#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "ServiceFixture.h"
#include "TestOutput.h"

using namespace corvan;
using namespace corvan::test;

namespace {

TEST(ServiceStore, ImportsTheSettingsOnceAndKeepsEverythingAcrossARestart) {
  std::string path = testoutput::Path("service_store_test.db");
  for (const char* extra : {"", "-wal", "-shm"}) remove((path + extra).c_str());
  {
    CServiceStore store;
    ASSERT_TRUE(OpenSeeded(store, path));
    const tagAccountRow* one = store.Account(1);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->nickName, "one");
    EXPECT_TRUE(one->canLogIn);
    EXPECT_FALSE(store.Account(9)->canLogIn);
    EXPECT_EQ(store.Account(9)->answer, "re:");
    EXPECT_EQ(store.Account(777), nullptr);
    tagLoginKeys keys;
    ASSERT_TRUE(store.LoginKeys(1, keys));
    EXPECT_EQ(keys.iterations, 16u);
    EXPECT_TRUE(PasswordMatches(keys, "pw"));
    EXPECT_FALSE(store.LoginKeys(9, keys));  // no login
    EXPECT_EQ(store.FriendGroups(1), (std::vector<std::string>{T_FRIENDS, T_COLLEAGUES}));
    EXPECT_EQ(store.FriendGroups(2), std::vector<std::string>{T_FRIENDS});
    std::vector<tagFriendRow> friends = store.Friends(1);
    ASSERT_EQ(friends.size(), 2u);
    EXPECT_EQ(friends[0].remark, "two's remark");
    EXPECT_EQ(store.Watchers(1, T_BLACKLIST), (std::vector<int64_t>{2, 3}));
    EXPECT_EQ(store.MemberRole(50, 1), ROLE_OWNER);
    EXPECT_EQ(store.MemberRole(50, 2), ROLE_MEMBER);
    EXPECT_EQ(store.MemberRole(50, 3), 0);
    ASSERT_EQ(store.CommunitiesOf(2).size(), 1u);

    EXPECT_TRUE(store.SetSignature(2, "changed"));
    EXPECT_TRUE(store.Store(2, 1310, "first"));
    EXPECT_TRUE(store.Store(2, 1310, "second"));
    EXPECT_TRUE(store.AddFriendGroup(2, "new"));
  }
  // A restart, with other settings beside it: what the store holds stays.
  CServiceStore again;
  tagServiceSeed other;
  std::string error;
  ASSERT_TRUE(ParseServiceSettings("[account 1]\nnickname=renamed\n", other, error));
  ASSERT_TRUE(again.Open(path, error)) << error;
  ASSERT_TRUE(again.ImportSeed(other, error));
  EXPECT_EQ(again.Account(1)->nickName, "one");
  EXPECT_EQ(again.Account(2)->signature, "changed");
  EXPECT_EQ(again.FriendGroups(2), (std::vector<std::string>{T_FRIENDS, "new"}));
  std::vector<tagStoredRow> stored = again.Stored(2);
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(stored[0].record, "first");
  EXPECT_LT(stored[0].number, stored[1].number);
  EXPECT_TRUE(again.RemoveStored(2, stored[0].number));
  EXPECT_EQ(again.StoredCount(2), 1u);
}

TEST(ServiceStore, FriendGroupsMoveTheirFriendsAndStoredNoticesAreBounded) {
  CServiceStore store;
  ASSERT_TRUE(OpenSeeded(store));
  ASSERT_TRUE(store.RenameFriendGroup(1, T_COLLEAGUES, "work"));
  tagFriendRow row;
  ASSERT_TRUE(store.Friend(1, 9, row));
  EXPECT_EQ(row.group, "work");
  ASSERT_TRUE(store.DeleteFriendGroup(1, "work", T_FRIENDS));
  ASSERT_TRUE(store.Friend(1, 9, row));
  EXPECT_EQ(row.group, T_FRIENDS);
  EXPECT_EQ(store.FriendGroups(1), std::vector<std::string>{T_FRIENDS});

  for (int i = 0; i < CServiceStore::kMaxStoredPerReceiver + 5; ++i) store.Store(3, 1310, std::to_string(i));
  std::vector<tagStoredRow> rows = store.Stored(3);
  ASSERT_EQ(rows.size(), size_t(CServiceStore::kMaxStoredPerReceiver));
  EXPECT_EQ(rows.front().record, "5");  // the oldest went
  EXPECT_EQ(store.StoredCount(2), 0u);

  EXPECT_TRUE(store.AddFriendRequest(3, 2));
  EXPECT_TRUE(store.TakeFriendRequest(3, 2));
  EXPECT_FALSE(store.TakeFriendRequest(3, 2));  // once only
}

}  // namespace
