/*
 * Tests the service's SQLite-backed account store and the message queue built on it, using gtest
 * and fixture helpers such as OpenSeeded and Settings. The first test writes to a database file,
 * destroys the store, reopens the file and checks that imported rows, edits and queued notices
 * survive. Other tests use seeded or in-memory stores to cover several areas: password verifiers,
 * imports that fail and are undone, how failed transactions are reported, friend groups and the
 * black list, and the queue's limits. Queue changes reach the store only through Submit, so each
 * test calls it before reading stored counts.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>
#include <functional>
#include <string>

#include "ServiceFixture.h"
#include "TestOutput.h"

using namespace corvan;
using namespace corvan::test;

namespace {

// The first store lives in an inner scope, so it is destroyed before the same file is reopened;
// everything checked after the scope must already be in the file.
TEST(ServiceStore, ImportsTheSettingsOnceAndKeepsEverythingAcrossARestart) {
  std::vector<int64_t> order;
  std::string path = testoutput::Path("service_store_test.db");
  // Removes the database and SQLite's WAL and shared-memory companions so each run starts from an
  // empty file; remove failing on a missing file is ignored.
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
    // LoginKeys returns false for an account that cannot log in, as well as for one that does not
    // exist.
    EXPECT_FALSE(store.LoginKeys(9, keys));  // no login
    EXPECT_EQ(store.FriendGroups(1), (std::vector<std::string>{T_FRIENDS, T_COLLEAGUES}));
    EXPECT_EQ(store.FriendGroups(2), std::vector<std::string>{T_FRIENDS});
    std::vector<tagFriendRow> friends = store.Friends(1);
    ASSERT_EQ(friends.size(), 2u);
    EXPECT_EQ(friends[0].remark, "two's remark");
    EXPECT_EQ(store.Watchers(1, T_BLACKLIST), (std::vector<int64_t>{2, 3}));
    EXPECT_EQ(store.MemberRole(50, 1), ROLE_OWNER);
    EXPECT_EQ(store.MemberRole(50, 2), ROLE_MEMBER);
    // MemberRole answers 0 for an account that is not a member of the group.
    EXPECT_EQ(store.MemberRole(50, 3), 0);
    ASSERT_EQ(store.CommunitiesOf(2).size(), 1u);

    EXPECT_TRUE(store.SetSignature(2, "changed"));
    CMessageQueue queue(store);
    std::string error;
    ASSERT_TRUE(queue.Load(error)) << error;
    // Both notices are queued for account 2 and written by Submit; the checks after the restart
    // read them back from the file.
    EXPECT_EQ(queue.Add(2, 1, true, 1310, "first"), CMessageQueue::QUEUED);
    EXPECT_EQ(queue.Add(2, 1, true, 1310, "second"), CMessageQueue::QUEUED);
    queue.Submit();
    EXPECT_TRUE(store.AddFriendGroup(2, "new"));
    tagMemberSettings settings;
    settings.messageSetting = 1;
    settings.filter = 8;
    settings.followed = {9, 1};
    // The member order is recorded before the settings and role change, so the check after the
    // restart shows those writes did not reorder the list.
    for (const tagMemberRow& m : store.Members(50)) order.push_back(m.id);
    EXPECT_TRUE(store.SetRecvMode(50, 2, 3));
    EXPECT_TRUE(store.SetMessageSettings(50, 2, settings));
    EXPECT_TRUE(store.SetJoinPolicy(50, 2));
    EXPECT_TRUE(store.SetMemberRole(50, 2, ROLE_MANAGER));
    // SetMemberRole refuses an account with no member row rather than creating one.
    EXPECT_FALSE(store.SetMemberRole(50, 3, ROLE_MANAGER)) << "3 is no member";
  }
  // A restart, with other settings beside it: what the store holds stays.
  CServiceStore again;
  tagServiceSeed other;
  std::string error;
  // This second seed renames account 1, but the check below expects the old nickname, so the
  // import leaves a store that already holds data as it was.
  ASSERT_TRUE(ParseServiceSettings("[account 1]\nnickname=renamed\n", other, error));
  ASSERT_TRUE(again.Open(path, error)) << error;
  ASSERT_TRUE(again.ImportSeed(other, error));
  EXPECT_EQ(again.Account(1)->nickName, "one");
  EXPECT_EQ(again.Account(2)->signature, "changed");
  EXPECT_EQ(again.FriendGroups(2), (std::vector<std::string>{T_FRIENDS, "new"}));
  // The second argument is an exclusive lower bound on number: after the first row's number only
  // the second remains, as the check two lines down shows.
  std::vector<tagStoredRow> stored = again.StoredAfter(2, 0, 10);
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(stored[0].record, "first");
  EXPECT_LT(stored[0].number, stored[1].number);
  EXPECT_EQ(again.StoredAfter(2, stored[0].number, 10).size(), 1u);
  {
    // The queue knows what waits, numbers on after it, and lets
    // acknowledged notices go.
    CMessageQueue queue(again);
    ASSERT_TRUE(queue.Load(error)) << error;
    // Load restores what waits for account 2 from the store; Bytes sums the record sizes, 5 + 6 =
    // 11.
    EXPECT_EQ(queue.Count(2), 2u);
    EXPECT_EQ(queue.Bytes(2), std::string("firstsecond").size());
    ASSERT_EQ(queue.Add(3, 1, true, 1310, "third"), CMessageQueue::QUEUED);
    // Numbering continues above the highest number already stored, not from a fresh start after
    // the reload.
    EXPECT_GT(queue.LastAdded().number, stored[1].number);
    // Acknowledging the first number removes only that notice; the store sees the removal after
    // Submit, which is why StoredCount is checked afterwards.
    queue.Acknowledge(2, stored[0].number);
    queue.Submit();
    EXPECT_EQ(queue.Count(2), 1u);
  }
  EXPECT_EQ(again.StoredCount(2), 1u);
  EXPECT_EQ(again.StoredCount(3), 1u);
  // A member's group settings, the join policy and roles stay too; the
  // member keeps his place in the list.
  tagMemberSettings kept = again.MemberSettings(50, 2);
  EXPECT_EQ(kept.recvMode, 3);
  EXPECT_EQ(kept.messageSetting, 1);
  EXPECT_EQ(kept.filter, 8);
  EXPECT_EQ(kept.followed, (std::vector<int64_t>{9, 1}));
  // A member whose settings were never set reads recvMode 0.
  EXPECT_EQ(again.MemberSettings(50, 1).recvMode, 0);
  EXPECT_EQ(again.JoinPolicy(50), 2);
  std::vector<int64_t> orderNow;
  for (const tagMemberRow& m : again.Members(50)) orderNow.push_back(m.id);
  EXPECT_EQ(orderNow, order);
  EXPECT_EQ(again.MemberRole(50, 2), ROLE_MANAGER);
}

// What the settings keep of a password logs in only with the password:
// no value of the file, taken as the client's secret or as the password's
// hash, makes a proof the service takes. Malformed verifiers are refused.
TEST(ServiceStore, ThePasswordLinesOfTheSettingsDoNotLogIn) {
  // The generated lines hold derived values only; the check that the plaintext is absent guards
  // that.
  std::string lines = PasswordSettingLines("secret");
  ASSERT_EQ(lines.find("secret"), std::string::npos);
  tagServiceSeed seed;
  std::string error;
  ASSERT_TRUE(ParseServiceSettings("[account 7]\n" + lines, seed, error)) << error;
  CServiceStore store;
  // ":memory:" opens a private in-memory SQLite database that vanishes with the store.
  ASSERT_TRUE(store.Open(":memory:", error) && store.ImportSeed(seed, error)) << error;
  tagLoginKeys keys;
  ASSERT_TRUE(store.LoginKeys(7, keys));
  const tagSeedAccount& a = seed.accounts[0];
  std::string message = LoginAuthMessage("7", "client-nonce", "server-nonce", a.salt, keys.iterations);
  // The proof built from the salted password of the real password is accepted, so the rejections
  // below are not caused by a broken message or nonce.
  EXPECT_TRUE(VerifyLoginProof(keys, message, LoginClientProof(SaltedPassword(a.salt, "secret", keys.iterations), message)));
  // Each stored value is tried both as the raw salted-password bytes and as a hash turned into a
  // salted password; none of the four proofs may verify.
  for (const std::string& value : {a.storedKey, a.serverKey}) {
    Sha256Digest asSecret{}, asHash{};
    ASSERT_TRUE(BytesFromHex(value, asSecret.data(), asSecret.size()));
    ASSERT_TRUE(SaltedPasswordFromHash(a.salt, value, keys.iterations, asHash));
    for (const Sha256Digest& salted : {asSecret, asHash})
      EXPECT_FALSE(VerifyLoginProof(keys, message, LoginClientProof(salted, message))) << value;
  }
  // One case gives one-byte keys, the other a stored key without a server key; both must be
  // refused at import, and the error must name password.storedkey.
  for (const char* bad : {"password.storedkey=12\npassword.serverkey=34\n", "password.storedkey=00\n"}) {
    tagServiceSeed damaged;
    ASSERT_TRUE(ParseServiceSettings(std::string("[account 8]\npassword.salt=ab\n") + bad, damaged, error));
    CServiceStore other;
    ASSERT_TRUE(other.Open(":memory:", error));
    EXPECT_FALSE(other.ImportSeed(damaged, error)) << bad;
    EXPECT_NE(error.find("password.storedkey"), std::string::npos) << error;
  }
}

// An import the store cannot keep in full keeps nothing, and says why: a
// group's member the store refuses fails the whole import.
TEST(ServiceStore, AnImportTheStoreRefusesInPartKeepsNothingAndSaysWhy) {
  tagServiceSeed seed;
  std::string error;
  ASSERT_TRUE(ParseServiceSettings(Settings(), seed, error)) << error;
  CServiceStore store;
  ASSERT_TRUE(store.Open(":memory:", error)) << error;
  // A temporary trigger aborts any insert of a member row for account 2, so the import fails
  // partway through; RAISE(ABORT) is reported as SQLITE_CONSTRAINT, code 19.
  ASSERT_EQ(sqlite3_exec(store.Database().Handle(),
                         "CREATE TEMP TRIGGER refuse BEFORE INSERT ON members WHEN NEW.account=2 "
                         "BEGIN SELECT RAISE(ABORT, 'no room for it'); END;",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  EXPECT_FALSE(store.ImportSeed(seed, error));
  for (const char* part : {"member 2 of group 50", "SQLite 19", "no room for it"})
    EXPECT_NE(error.find(part), std::string::npos) << error;
  // Nothing from the seed remains after the failure: accounts and memberships inserted before the
  // refused member were rolled back.
  EXPECT_FALSE(store.IsImported());
  EXPECT_EQ(store.Account(1), nullptr);
  EXPECT_EQ(store.MemberRole(50, 1), 0);
}

// A BEGIN or COMMIT that fails is noted with SQLite's code and text; a
// failed COMMIT rolls back, so the connection takes the next transaction.
TEST(ServiceStore, TransactionsThatFailSayWhy) {
  CSqlDatabase db;
  std::string error;
  ASSERT_TRUE(db.Open(":memory:", error)) << error;
  // The deferred foreign key lets an orphan child row be inserted and makes it fail only at
  // COMMIT.
  ASSERT_TRUE(db.Execute("PRAGMA foreign_keys=ON; CREATE TABLE parent(id INTEGER PRIMARY KEY);"
                         "CREATE TABLE child(parent INTEGER REFERENCES parent(id) DEFERRABLE INITIALLY DEFERRED);",
                         error))
      << error;
  {
    // An explicit BEGIN outside the wrapper makes the wrapper's BEGIN IMMEDIATE fail with SQLite
    // code 1.
    ASSERT_TRUE(db.Execute("BEGIN", error));
    CSqlTransaction inner(db);
    EXPECT_FALSE(inner.IsOpen());
    EXPECT_NE(db.LastFailure().find("BEGIN IMMEDIATE: SQLite 1: cannot start a transaction within a transaction"),
              std::string::npos)
        << db.LastFailure();
    // Closes the hand-opened transaction so the next block starts with none open.
    ASSERT_TRUE(db.Execute("ROLLBACK", error));
  }
  {
    CSqlTransaction tx(db);
    ASSERT_TRUE(tx.IsOpen());
    ASSERT_TRUE(db.Execute("INSERT INTO child VALUES(7)", error)) << error;  // checked at COMMIT
    // The child row refers to no parent, so COMMIT fails with code 19.
    EXPECT_FALSE(tx.Commit());
    EXPECT_NE(db.LastFailure().find("COMMIT: SQLite 19: FOREIGN KEY constraint failed"), std::string::npos)
        << db.LastFailure();
  }
  // If the failed COMMIT had left its transaction open, this BEGIN would fail just as the nested
  // one above did.
  CSqlTransaction next(db);
  EXPECT_TRUE(next.IsOpen()) << "the failed transaction was rolled back: " << db.LastFailure();
  EXPECT_TRUE(next.Commit());
}

TEST(ServiceStore, FriendGroupsMoveTheirFriends) {
  CServiceStore store;
  ASSERT_TRUE(OpenSeeded(store));
  // Account 9 was in T_COLLEAGUES, so the rename has to carry that friend into "work".
  ASSERT_TRUE(store.RenameFriendGroup(1, T_COLLEAGUES, "work"));
  tagFriendRow row;
  ASSERT_TRUE(store.Friend(1, 9, row));
  EXPECT_EQ(row.group, "work");
  // Deleting a group moves its friends into the named target group and drops the group from the
  // list.
  ASSERT_TRUE(store.DeleteFriendGroup(1, "work", T_FRIENDS));
  ASSERT_TRUE(store.Friend(1, 9, row));
  EXPECT_EQ(row.group, T_FRIENDS);
  EXPECT_EQ(store.FriendGroups(1), std::vector<std::string>{T_FRIENDS});

  EXPECT_TRUE(store.AddFriendRequest(3, 2));
  EXPECT_TRUE(store.TakeFriendRequest(3, 2));
  // TakeFriendRequest consumes the request, so a second take finds nothing.
  EXPECT_FALSE(store.TakeFriendRequest(3, 2));  // once only
}

// Whom an owner keeps as a friend, and whom in his black list, follows every
// change of his list, though it is read once and kept: each step reads it
// before the next change.
TEST(ServiceStore, TheFriendListKeptForAnOwnerFollowsEveryChange) {
  CServiceStore store;
  ASSERT_TRUE(OpenSeeded(store));
  // Putting an account into group T_BLACKLIST with SetFriend black-lists it, whether it was a
  // stranger or a friend.
  auto blackList = [&](int64_t id) { return store.SetFriend(1, tagFriendRow{id, T_BLACKLIST, ""}); };
  struct Step {
    const char* what;
    std::function<bool()> change;
    const char* expected;  // accounts 2, 3 and 9: F friend, B black-listed, - neither
  } steps[] = {
      {"as imported", [] { return true; }, "F-F"},
      {"a stranger black-listed", [&] { return blackList(3); }, "FBF"},
      {"a friend black-listed", [&] { return blackList(2); }, "BBF"},
      {"a group deleted into the black list", [&] { return store.DeleteFriendGroup(1, T_COLLEAGUES, T_BLACKLIST); },
       "BBB"},
      {"one removed from the list", [&] { return store.DeleteFriend(1, 3); }, "B-B"},
      {"the black list's friends moved out by a rename", [&] { return store.RenameFriendGroup(1, T_BLACKLIST, "x"); },
       "F-F"},
      {"a friend added", [&] { return store.SetFriend(1, tagFriendRow{3, T_FRIENDS, ""}); }, "FFF"},
  };
  // Each step's change runs before the state is read, so every read follows the step's own write.
  for (const Step& step : steps) {
    ASSERT_TRUE(step.change()) << step.what;
    std::string seen;
    for (int64_t id : {2, 3, 9}) {
      bool friendly = store.IsFriendOutsideBlackList(1, id), black = store.IsBlackListed(1, id);
      // '?' marks both answers true at once, which never matches an expected string.
      seen += friendly && black ? '?' : friendly ? 'F' : black ? 'B' : '-';
    }
    EXPECT_EQ(seen, step.expected) << step.what;
  }
}

// What an inbox takes: a stranger's small share, a friend's larger one,
// the sender's budget of bytes, the inbox's own bound, and the service's
// notices in a reserve beyond it; what was acknowledged makes room again.
TEST(ServiceStore, TheQueueBoundsInboxesSharesAndWhatASenderWrites) {
  CServiceStore store;
  ASSERT_TRUE(OpenSeeded(store));
  // Worked through the cases: the stranger share of 2 notices refuses a third, and 250 bytes
  // exceeds its 200. Friend 1's five 100-byte notices spend the 500-byte burst, so the sixth is
  // TOO_FAST. 2 + 5 + 2 + 1 accepted notices reach the bound of 10, so the eleventh is refused by
  // count (950 bytes is still under 1000). Sender 0 gets the reserve of 2 beyond the bound, and
  // the third is refused.
  tagQueueLimits limits;
  limits.inboxNotices = 10;
  limits.inboxBytes = 1000;
  limits.friendNotices = 6;
  limits.friendBytes = 600;
  limits.strangerNotices = 2;
  limits.strangerBytes = 200;
  limits.serviceReserve = 2;
  limits.senderBytesPerSecond = 1;
  limits.senderBurstBytes = 500;
  CMessageQueue queue(store, limits);
  std::string error;
  ASSERT_TRUE(queue.Load(error)) << error;
  typedef CMessageQueue Q;
  struct Case { int64_t sender; bool friendly; size_t size; Q::EResult result; const char* what; } cases[] = {
      {3, false, 50, Q::QUEUED, "a stranger's first"},
      {3, false, 50, Q::QUEUED, "a stranger's second"},
      {3, false, 50, Q::SHARE_FULL, "a stranger's third"},
      {4, false, 250, Q::SHARE_FULL, "a stranger's large one"},
      {1, true, 100, Q::QUEUED, "a friend's 1"},
      {1, true, 100, Q::QUEUED, "a friend's 2"},
      {1, true, 100, Q::QUEUED, "a friend's 3"},
      {1, true, 100, Q::QUEUED, "a friend's 4"},
      {1, true, 100, Q::QUEUED, "a friend's 5: his budget is spent"},
      {1, true, 100, Q::TOO_FAST, "a friend's 6"},
      {5, true, 100, Q::QUEUED, "another friend's"},
      {5, true, 100, Q::QUEUED, "another friend's second"},
      {6, true, 100, Q::QUEUED, "the tenth"},
      {6, true, 50, Q::INBOX_FULL, "the eleventh"},
      {0, false, 40, Q::QUEUED, "the service's, in the reserve"},
      {0, false, 40, Q::QUEUED, "the service's second"},
      {0, false, 40, Q::INBOX_FULL, "the service's third"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(queue.Add(2, c.sender, c.friendly, 1310, std::string(c.size, 'x')), c.result) << c.what;
  EXPECT_EQ(queue.Count(2), 12u);
  queue.Submit();
  EXPECT_EQ(store.StoredCount(2), 12u);
  // Acknowledging the last number clears all twelve, the service's reserve notices included.
  queue.Acknowledge(2, queue.LastNumber(2));
  queue.Submit();
  EXPECT_EQ(store.StoredCount(2), 0u);
  // Stranger 3, refused earlier as share full, is accepted once the acknowledged notices are gone.
  EXPECT_EQ(queue.Add(2, 3, false, 1310, "again"), Q::QUEUED) << "room again";
}

}  // namespace
