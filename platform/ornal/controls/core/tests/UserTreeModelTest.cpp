/*
 * Tests CUserTreeModel through its public calls: group order on arrival, the three sort keys with
 * counts and the on-line filter, reinsertion and updates, and renaming, moving, collapsing,
 * suppressing and deleting groups.
 */
#include "UserTreeModel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// "我的好友", "陌生人", "黑名单" in GBK.
const std::string kMyFriends = "\xCE\xD2\xB5\xC4\xBA\xC3\xD3\xD1";
const std::string kStrangers = "\xC4\xB0\xC9\xFA\xC8\xCB";
const std::string kBlackList = "\xBA\xDA\xC3\xFB\xB5\xA5";

tagUserTreeItem Item(int64_t id, const std::string& group, const std::string& nick, uint8_t status,
                     uint32_t time = 0) {
  tagUserTreeItem it;
  it.id = id;
  it.group = group;
  it.nickName = nick;
  it.status = status;
  it.time = time;
  return it;
}

std::vector<std::string> GroupNames(const CUserTreeModel& m) {
  std::vector<std::string> names;
  for (const auto& g : m.Groups()) names.push_back(g.name);
  return names;
}

// Only item rows, in drawing order; node rows are dropped, so the vector shows sorting and
// filtering alone.
std::vector<int64_t> ItemIds(const CUserTreeModel& m) {
  std::vector<int64_t> ids;
  for (const auto& row : m.BuildRows())
    if (row.item >= 0) ids.push_back(m.Items()[row.item].id);
  return ids;
}

// The third case inserts the friends group twice, which adds it once, and keeps own groups B then
// A in arrival order, not by name.
TEST(UserTreeModel, GroupsKeepTheFixedOrderWhateverOrderTheyArriveIn) {
  struct Case {
    std::vector<std::string> arrival;
    std::vector<std::string> expected;
  } cases[] = {
      {{kBlackList, "Work", kStrangers, kMyFriends, "Club"}, {kMyFriends, "Work", "Club", kStrangers, kBlackList}},
      {{kMyFriends, "Work", "Club", kStrangers, kBlackList}, {kMyFriends, "Work", "Club", kStrangers, kBlackList}},
      {{kStrangers, kMyFriends, kMyFriends, "B", "A"}, {kMyFriends, "B", "A", kStrangers}},
  };
  for (const auto& c : cases) {
    CUserTreeModel m;
    for (const auto& name : c.arrival) m.InsertGroup(name);
    EXPECT_EQ(c.expected, GroupNames(m));
  }
  CUserTreeModel m;
  m.InsertItem(Item(1, "Work", "w", 2));  // an item creates its group in place
  m.InsertGroup(kBlackList);
  // Work arrived first, yet it ends after the friends group, and the blacklist stays last.
  m.InsertItem(Item(2, kMyFriends, "f", 2));
  EXPECT_EQ((std::vector<std::string>{kMyFriends, "Work", kBlackList}), GroupNames(m));
  EXPECT_FALSE(m.InsertGroup("Work"));
}

// Times 50,10,30,0,20 give 1,3,5,2,4 newest first; nicknames give alice 4, bob 3, carol 2, dave 1,
// eve 5; ranks give bob, alice, carol, eve, dave.
TEST(UserTreeModel, SortingCountsAndFilter) {
  CUserTreeModel m;
  m.InsertItem(Item(1, "G", "dave", 0, 50));
  m.InsertItem(Item(2, "G", "carol", 3, 10));
  m.InsertItem(Item(3, "G", "bob", 2, 30));
  m.InsertItem(Item(4, "G", "alice", 4, 0));
  m.InsertItem(Item(5, "G", "eve", 1, 20));
  struct Case {
    EUserTreeSort sort;
    std::vector<int64_t> order;
  } cases[] = {
      {kSortByStatus, {3, 4, 2, 5, 1}},  // on-line, busy, away, invisible, off-line
      {kSortByName, {4, 3, 2, 1, 5}},
      {kSortByTime, {1, 3, 5, 2, 4}},
  };
  for (const auto& c : cases) {
    m.SetSort(c.sort);
    EXPECT_EQ(c.order, ItemIds(m)) << "sort " << c.sort;
  }
  // Statuses 0,3,2,4,1: away, on-line and busy count, so 3 of 5.
  int online = 0, total = 0;
  m.CountGroup(m.FindGroup("G"), online, total);
  EXPECT_EQ(3, online);
  EXPECT_EQ(5, total);
  m.SetSort(kSortByStatus);
  m.SetOnlineOnly(true);
  EXPECT_EQ((std::vector<int64_t>{3, 4, 2}), ItemIds(m));
  // A presence change moves the friend.
  m.SetOnlineOnly(false);
  // Dave now ties bob at rank 0 and follows him by name.
  m.SetStatus(1, 2);
  EXPECT_EQ((std::vector<int64_t>{3, 1, 4, 2, 5}), ItemIds(m));
}

TEST(UserTreeModel, ReinsertingReplacesAndKeepsFlashing) {
  CUserTreeModel m;
  m.InsertGroup("default");
  m.SetGroupHidden("default", true);
  m.InsertItem(Item(9, "default", "x", 2));
  m.SetFlash(9, true);
  m.InsertItem(Item(9, "default", "y", 0));  // the recent list loaded a second time
  ASSERT_EQ(1u, m.Items().size());
  EXPECT_TRUE(m.Items()[0].flashing);
  EXPECT_EQ("y", m.Items()[0].nickName);
  auto rows = m.BuildRows();
  ASSERT_EQ(1u, rows.size());  // the hidden node draws no row of its own
  EXPECT_EQ(0, rows[0].indent);
  // Names: remark first unless the name type asks for nicknames.
  tagUserTreeItem it = Item(9, "ignored", "nick", 2);
  it.remarkName = "remark";
  EXPECT_TRUE(m.UpdateItem(it));
  // UpdateItem kept the group the item had, not the "ignored" one passed in.
  EXPECT_EQ("default", m.FindItem(9)->group);
  EXPECT_EQ("remark", m.DisplayName(*m.FindItem(9)));
  m.SetNameType(1);
  EXPECT_EQ("nick", m.DisplayName(*m.FindItem(9)));
  EXPECT_FALSE(m.UpdateItem(Item(10, "x", "x", 0)));
}

TEST(UserTreeModel, GroupRenameMoveDeleteAndCollapse) {
  CUserTreeModel m;
  m.InsertItem(Item(1, "Old", "a", 2));
  m.InsertItem(Item(2, kMyFriends, "b", 2));
  EXPECT_TRUE(m.RenameGroup("Old", "New"));
  EXPECT_EQ("New", m.FindItem(1)->group);
  EXPECT_FALSE(m.RenameGroup("New", kMyFriends));  // taken
  EXPECT_FALSE(m.RenameGroup("New", ""));
  // The blacklist did not exist yet; MoveItem creates it in the last place.
  EXPECT_TRUE(m.MoveItem(1, kBlackList));
  EXPECT_EQ(kBlackList, GroupNames(m).back());
  m.SetGroupExpanded(kMyFriends, false);
  // Collapsing the friends group hides item 2, while item 1 stays shown in the expanded blacklist
  // until that group is suppressed.
  EXPECT_EQ((std::vector<int64_t>{1}), ItemIds(m));
  m.SetGroupSuppressed(kBlackList, true);
  EXPECT_TRUE(ItemIds(m).empty());
  EXPECT_TRUE(m.DeleteGroup(kMyFriends));
  // Deleting the group took its item with it.
  EXPECT_EQ(nullptr, m.FindItem(2));
}

}  // namespace
