/*
 * Tests for the per-account cache. Records written by one CLocalData object are read back by a new
 * one, as at the next login. The tests cover replacing by id, keeping accounts apart, deleting
 * during enumeration, merging time-only writes, recovering from damaged files, and keeping
 * friends' signatures apart from friend records. Each test starts from FreshFolder so that files
 * from an earlier run do not leak into its expectations.
 */
#include "CLocalData.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>
#include <string>

#include "GbkText.h"

namespace {

// Deletes the account 7 and 8 files that earlier runs of these tests leave behind. std::remove
// simply fails on a file that is not there, and that result is ignored.
std::string FreshFolder(const char* name) {
  std::string folder = std::string(testing::TempDir()) + "localdata_" + name;
  std::remove((folder + "/Users/7/LocalUsers.dat").c_str());
  std::remove((folder + "/Users/7/LocalComms.dat").c_str());
  std::remove((folder + "/Users/8/LocalUsers.dat").c_str());
  std::remove((folder + "/Users/7/LocalEmotes.dat").c_str());
  std::remove((folder + "/Users/8/LocalEmotes.dat").c_str());
  return folder;
}

// Builds a zero-filled friend record, so any text not given stays empty and nLastTime is 0, which
// means no contact time.
_tagLocalUserData User(int64_t id, const char* group, const char* nick) {
  _tagLocalUserData d;
  memset(&d, 0, sizeof d);
  d.i64UserId = id;
  gbk::CopyBounded(d.szGroupName, sizeof d.szGroupName, group);
  gbk::CopyBounded(d.szNickName, sizeof d.szNickName, nick);
  d.nFace = 3;
  return d;
}

// Builds a zero-filled group record with the given contact time.
_tagLocalCommData Comm(int64_t id, const char* name, int32_t time) {
  _tagLocalCommData d;
  memset(&d, 0, sizeof d);
  d.i64CommId = id;
  gbk::CopyBounded(d.szName, sizeof d.szName, name);
  d.nLastTime = time;
  return d;
}

TEST(LocalData, StoresPerAccountAndReplacesByUserId) {
  std::string folder = FreshFolder("accounts");
  {
    CLocalData store(folder);
    ASSERT_TRUE(store.WriteLocalUserData(7, User(100, "A", "alice"), false));
    ASSERT_TRUE(store.WriteLocalUserData(7, User(101, "A", "bob"), false));
    // Writing id 100 again replaces its record in place: enumeration still yields 100 first, now
    // with group "B", and then 101.
    ASSERT_TRUE(store.WriteLocalUserData(7, User(100, "B", "alice2"), false));  // replaces
    ASSERT_TRUE(store.WriteLocalUserData(8, User(200, "C", "carol"), false));
  }
  CLocalData reader(folder);  // a new object, as at the next login
  _tagLocalUserData d;
  ASSERT_TRUE(reader.EnumLocalUserData(7, d));
  EXPECT_EQ(100, d.i64UserId);
  EXPECT_STREQ("B", d.szGroupName);
  EXPECT_STREQ("alice2", d.szNickName);
  ASSERT_TRUE(reader.EnumLocalUserData(7, d));
  EXPECT_EQ(101, d.i64UserId);
  EXPECT_FALSE(reader.EnumLocalUserData(7, d));
  CLocalData other(folder);
  ASSERT_TRUE(other.EnumLocalUserData(8, d));
  EXPECT_EQ(200, d.i64UserId);
  EXPECT_FALSE(other.EnumLocalUserData(8, d));
  CLocalData none(folder);
  // Account 9 was never written, so it has no file and the first enumeration already answers
  // false.
  EXPECT_FALSE(none.EnumLocalUserData(9, d));  // no file at all
}

TEST(LocalData, TimeOnlyWriteKeepsTheRestAndClearingWhileEnumeratingRemovesAll) {
  std::string folder = FreshFolder("clear");
  CLocalData store(folder);
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(store.WriteLocalUserData(7, User(300 + i, "G", "n"), false));
  // The time-only record has empty texts, so only nLastTime 1234 is taken. The stored group "G"
  // stays because the empty signature is not written.
  _tagLocalUserData t = User(302, "", "");
  t.nLastTime = 1234;
  ASSERT_TRUE(store.WriteLocalUserData(7, t, true));
  {
    CLocalData reader(folder);
    _tagLocalUserData d;
    std::set<int64_t> seen;
    while (reader.EnumLocalUserData(7, d)) {
      seen.insert(d.i64UserId);
      if (d.i64UserId == 302) {
        EXPECT_EQ(1234, d.nLastTime);
        EXPECT_STREQ("G", d.szGroupName);
      }
    }
    EXPECT_EQ(5u, seen.size());
  }
  // Clearing the recent list: enumerate the next record and delete it.
  CLocalData clearer(folder);
  _tagLocalUserData d;
  int deleted = 0;
  // Each record just enumerated is deleted, and the next call must still reach the following
  // record: five records give five deletes. The 100000 bound ends the loop if the cursor never
  // moved on.
  for (int i = 0; i < 100000 && clearer.EnumLocalUserData(7, d); ++i) {
    EXPECT_TRUE(clearer.DeleteLocalUser(7, d.i64UserId));
    ++deleted;
  }
  EXPECT_EQ(5, deleted);
  CLocalData after(folder);
  EXPECT_FALSE(after.EnumLocalUserData(7, d));
}

// Each login writes the friend and group lists whole, without contact times:
// the recent contacts of the last run stay; a time-only write of 0 clears one.
TEST(LocalData, WholeRecordsWithoutATimeKeepTheStoredContactTime) {
  // Each case uses its own friend id (501 to 504), so the reader meets the records in case order
  // and cases[i] describes the i-th record.
  std::string folder = FreshFolder("keeptime");
  struct Case {
    int32_t stored;   // time written before (time-only)
    bool timeOnly;    // how the second write is made
    int32_t written;  // its time
    int32_t expected;
  } cases[] = {
      {1234, false, 0, 1234},  // the login's list: kept
      {1234, false, 99, 99},   // a newer contact: taken
      {1234, true, 0, 0},      // cleared from the recent list
      {0, false, 0, 0},
  };
  int64_t id = 500;
  for (const Case& c : cases) {
    ++id;
    CLocalData store(folder);
    _tagLocalUserData u = User(id, "G", "old");
    ASSERT_TRUE(store.WriteLocalUserData(7, u, false));
    u.nLastTime = c.stored;
    // A time-only write of the stored record sets the contact time that the second write then
    // meets.
    ASSERT_TRUE(store.WriteLocalUserData(7, u, true));
    _tagLocalUserData again = User(id, "H", "new");
    again.nLastTime = c.written;
    // A whole record with time 0 keeps the stored time and takes the new nick. A time-only write
    // takes the new time but keeps "old", which is the check at 326.
    ASSERT_TRUE(store.WriteLocalUserData(7, again, c.timeOnly));
    // The group is not stored yet, so this time-only write adds it whole with time c.stored.
    ASSERT_TRUE(store.WriteLocalCommData(7, Comm(id, "g", c.stored), true));
    ASSERT_TRUE(store.WriteLocalCommData(7, Comm(id, "g2", c.written), c.timeOnly));
  }
  CLocalData reader(folder);
  _tagLocalUserData u;
  size_t i = 0;
  while (reader.EnumLocalUserData(7, u)) {
    ASSERT_LT(i, sizeof cases / sizeof cases[0]);
    EXPECT_EQ(cases[i].expected, u.nLastTime) << "case " << i;
    EXPECT_STREQ(cases[i].timeOnly ? "old" : "new", u.szNickName) << "case " << i;
    ++i;
  }
  EXPECT_EQ(sizeof cases / sizeof cases[0], i);
  _tagLocalCommData g;
  // The group file must show the same four outcomes in the same order.
  for (i = 0; reader.EnumLocalCommData(7, g); ++i) EXPECT_EQ(cases[i].expected, g.nLastTime) << "case " << i;
}

TEST(LocalData, GroupsAndDamagedFiles) {
  std::string folder = FreshFolder("groups");
  CLocalData store(folder);
  // Group ids may be negative: -5 is stored widened to 64 bits.
  ASSERT_TRUE(store.WriteLocalCommData(7, Comm(-5, "team", 0), false));
  ASSERT_TRUE(store.WriteLocalCommData(7, Comm(6, "club", 99), false));
  EXPECT_TRUE(store.DeleteLocalCommData(7, -5));
  // The record is already gone, so a second delete finds nothing and answers false.
  EXPECT_FALSE(store.DeleteLocalCommData(7, -5));
  // A damaged tail and unterminated texts: the record reads back terminated,
  // the partial record is ignored.
  {
    // Appends one 48-byte record of 'x' bytes, with no terminator in szName, followed by 4 stray
    // bytes, less than one record.
    std::ofstream out(folder + "/Users/7/LocalComms.dat", std::ios::binary | std::ios::app);
    _tagLocalCommData raw;
    memset(&raw, 'x', sizeof raw);
    raw.i64CommId = 77;
    out.write(reinterpret_cast<const char*>(&raw), sizeof raw);
    out.write("tail", 4);
  }
  CLocalData reader(folder);
  _tagLocalCommData d;
  ASSERT_TRUE(reader.EnumLocalCommData(7, d));
  EXPECT_EQ(6, d.i64CommId);
  EXPECT_EQ(99, d.nLastTime);
  ASSERT_TRUE(reader.EnumLocalCommData(7, d));
  EXPECT_EQ(77, d.i64CommId);
  // All 32 name bytes were 'x'; the last is replaced by a terminator, leaving 31 characters.
  EXPECT_EQ(31u, strlen(d.szName));
  // The 4-byte tail is not a whole record, so enumeration stops after the appended record.
  EXPECT_FALSE(reader.EnumLocalCommData(7, d));
}

TEST(LocalData, AGroupIsFoundByItsIdWhereverAnEnumerationStands) {
  std::string folder = FreshFolder("findgroup");
  CLocalData store(folder);
  ASSERT_TRUE(store.WriteLocalCommData(7, Comm(6, "club", 99), false));
  ASSERT_TRUE(store.WriteLocalCommData(7, Comm(8, "team", 42), false));
  _tagLocalCommData d;
  ASSERT_TRUE(store.EnumLocalCommData(7, d));
  ASSERT_TRUE(store.EnumLocalCommData(7, d));  // the enumeration has passed both
  _tagLocalCommData found;
  ASSERT_TRUE(store.FindLocalCommData(7, 6, found));
  EXPECT_EQ(6, found.i64CommId);
  EXPECT_STREQ("club", found.szName);
  EXPECT_EQ(99, found.nLastTime);
  EXPECT_FALSE(store.FindLocalCommData(7, 9, found));  // no such group
  EXPECT_FALSE(store.FindLocalCommData(8, 6, found));  // another account's cache
  // FindLocalCommData did not move the cursor, which had already passed both records.
  EXPECT_FALSE(store.EnumLocalCommData(7, d));         // the enumeration goes on where it was
}

TEST(LocalData, FriendsSignaturesAreKeptPerAccountWithoutAFriendRecord) {
  std::string folder = FreshFolder("emotes");
  {
    CLocalData store(folder);
    ASSERT_TRUE(store.WriteUserEmote(7, 100, "busy"));
    // An empty signature is still a stored record: Get later answers true with "", unlike a friend
    // with no record at all.
    ASSERT_TRUE(store.WriteUserEmote(7, 101, ""));
    ASSERT_TRUE(store.WriteUserEmote(7, 100, "free again"));  // replaces
    ASSERT_TRUE(store.WriteUserEmote(8, 100, "other account"));
    // 60 two-byte characters: cut at 100 bytes, between characters.
    std::string longText;
    // 60 byte pairs make 120 bytes. The cut at kMaxEmote = 100 falls after the 50th pair, so no
    // character is split.
    for (int i = 0; i < 60; ++i) longText += "\xD6\xD0";
    ASSERT_TRUE(store.WriteUserEmote(7, 102, longText));
  }
  CLocalData reader(folder);
  std::string text;
  ASSERT_TRUE(reader.GetUserEmote(7, 100, text));
  EXPECT_EQ("free again", text);
  ASSERT_TRUE(reader.GetUserEmote(7, 101, text));
  EXPECT_EQ("", text);
  ASSERT_TRUE(reader.GetUserEmote(8, 100, text));
  EXPECT_EQ("other account", text);
  ASSERT_TRUE(reader.GetUserEmote(7, 102, text));
  EXPECT_EQ(100u, text.size());
  EXPECT_FALSE(reader.GetUserEmote(7, 999, text));
  EXPECT_FALSE(reader.GetUserEmote(9, 100, text));
  // The friend records are untouched by signatures.
  _tagLocalUserData d;
  EXPECT_FALSE(reader.EnumLocalUserData(7, d));
}

}  // namespace
