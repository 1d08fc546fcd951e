// The message store: temporary messages first in, first out per
// conversation; the history in a fixed order with a cursor per object;
// records whole; 100,000 messages; damaged and foreign files set aside,
// and a store that cannot be made, each with a line in the log.
#include "CHistoryMsger.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "HistoryTestRecords.h"
#include "LogCapture.h"

#ifndef _WIN32
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

using namespace historytest;

namespace {

class HistoryStore : public ::testing::Test {
 protected:
  void Use(const std::string& name) {
    m_folder = FreshFolder(name);
    CHistoryMsger::SetBaseFolder(m_folder.c_str());
  }
  std::string DbPath(int64_t own) const { return m_folder + "/Users/" + std::to_string(own) + "/History.db"; }
  // Writes count messages with peer 100 into account 7's store in one
  // transaction, straight through the database; fill makes message n.
  template <typename Fill>
  void WriteMany(int count, Fill fill) {
    ASSERT_EQ(CHistoryMsger::GetStoreState(7), CHistoryMsger::STORE_OK);  // makes the folders
    CHistoryMsger::CloseAll();
    hestel::CHistoryDb db;
    ASSERT_EQ(db.Open(DbPath(7)), hestel::CHistoryDb::STATE_OK);
    ASSERT_TRUE(db.Begin());
    _STRU_TEXT_CHAT r;
    for (int n = 0; n < count; ++n) {
      fill(r, n);
      ASSERT_TRUE(db.Append(hestel::TABLE_CHAT_HISTORY, 100, 100, r.nTime, hestel::PackTextChat(r)));
    }
    ASSERT_TRUE(db.Commit());
  }
  void TearDown() override { CHistoryMsger::SetBaseFolder(nullptr); }
  std::string m_folder;
};

TEST_F(HistoryStore, TemporaryMessagesComeOutFirstInFirstOutPerConversation) {
  Use("fifo");
  _STRU_TEXT_CHAT r;
  // Interleaved: peer 100 gets 0, 2, 4; peer 200 gets 1, 3.
  for (int n = 0; n < 5; ++n) {
    FillText(r, n % 2 ? 200 : 100, n);
    ASSERT_TRUE(CHistoryMsger::WriteChatTempMsg(7, &r));
  }
  _STRU_CMM_CHAT_CM g;
  FillComm(g, 20001, 300, 9);
  ASSERT_TRUE(CHistoryMsger::WriteCommTempMsg(7, &g));
  EXPECT_TRUE(CHistoryMsger::FindChatTempMsg(7, 100));
  EXPECT_EQ(CHistoryMsger::CountChatTempMsg(7, 100), 3);
  EXPECT_FALSE(CHistoryMsger::FindChatTempMsg(8, 100)) << "another account's store";
  EXPECT_FALSE(CHistoryMsger::FindChatTempMsg(7, 20001)) << "a group's messages are not a peer's";

  // One record filled again and again, as the chat manager does.
  _STRU_TEXT_CHAT out;
  std::vector<int> times;
  while (CHistoryMsger::PopChatTempMsg(7, 100, &out)) times.push_back(out.nTime - 1700000000);
  EXPECT_EQ(times, (std::vector<int>{0, 2, 4}));
  EXPECT_EQ(out.pFont, nullptr) << "a pop that finds nothing leaves an empty record";
  EXPECT_FALSE(CHistoryMsger::FindChatTempMsg(7, 100));
  EXPECT_EQ(CHistoryMsger::CountChatTempMsg(7, 200), 2);

  _STRU_CMM_CHAT_CM gout;
  ASSERT_TRUE(CHistoryMsger::PopCommTempMsg(7, 20001, &gout));
  EXPECT_TRUE(Same(gout, g));
  EXPECT_FALSE(CHistoryMsger::PopCommTempMsg(7, 20001, &gout));
  EXPECT_FALSE(CHistoryMsger::PopChatTempMsg(7, 100, nullptr));
  EXPECT_FALSE(CHistoryMsger::WriteChatTempMsg(7, nullptr));
}

TEST_F(HistoryStore, RecordsComeBackWholeAndOutliveARestart) {
  Use("whole");
  _STRU_TEXT_CHAT in;
  FillText(in, 100, 1);
  ASSERT_TRUE(CHistoryMsger::WriteChatHistoryMsg(7, 100, &in));
  _STRU_CMM_CHAT_CM gin;
  FillComm(gin, 20001, 300, 2);
  ASSERT_TRUE(CHistoryMsger::WriteCommHistoryMsg(7, &gin));
  CHistoryMsger::CloseAll();  // as a new process would find it

  CHistoryMsger h;
  _STRU_TEXT_CHAT out;
  ASSERT_TRUE(h.EnumChatHistoryMsg(7, 100, &out));
  EXPECT_TRUE(Same(out, in));
  ASSERT_NE(out.pFont, nullptr);
  EXPECT_EQ(out.pFont->strFaceName, "Arial");
  ASSERT_EQ(out.lstPictures.size(), 2u);
  EXPECT_EQ(out.lstPictures[1]->strPath, "C:\\pics\\1.gif");
  EXPECT_FALSE(h.EnumChatHistoryMsg(7, 100, &out));
  _STRU_CMM_CHAT_CM gout;
  ASSERT_TRUE(h.EnumCommHistoryMsg(7, 20001, &gout));
  EXPECT_TRUE(Same(gout, gin));
  EXPECT_EQ(CHistoryMsger::GetStoreState(7), CHistoryMsger::STORE_OK);
}

TEST_F(HistoryStore, CursorsBelongToTheirObjectAndStartAgainAfterTheEnd) {
  Use("cursor");
  _STRU_TEXT_CHAT r;
  for (int n = 0; n < 5; ++n) {
    FillText(r, 100, n);
    CHistoryMsger::WriteChatHistoryMsg(7, 100, &r);
    FillText(r, 200, 10 + n);
    CHistoryMsger::WriteChatHistoryMsg(7, 200, &r);
  }
  CHistoryMsger a, b;
  ASSERT_TRUE(a.EnumChatHistoryMsg(7, 100, &r));
  EXPECT_EQ(r.nTime, 1700000000);
  ASSERT_TRUE(a.EnumChatHistoryMsg(7, 100, &r));
  EXPECT_EQ(r.nTime, 1700000001);
  ASSERT_TRUE(b.EnumChatHistoryMsg(7, 100, &r));
  EXPECT_EQ(r.nTime, 1700000000) << "another object has its own cursor";
  ASSERT_TRUE(a.EnumChatHistoryMsg(7, 200, &r));
  EXPECT_EQ(r.nTime, 1700000010) << "another conversation starts from its beginning";

  int count = 0;
  CHistoryMsger c;
  while (c.EnumChatHistoryMsg(7, 100, &r)) ++count;
  EXPECT_EQ(count, 5);
  ASSERT_TRUE(c.EnumChatHistoryMsg(7, 100, &r));
  EXPECT_EQ(r.nTime, 1700000000) << "after the end the next call starts again";

  CHistoryMsger last;
  last.SetEnumLast(2);
  std::vector<int> times;
  while (last.EnumChatHistoryMsg(7, 100, &r)) times.push_back(r.nTime - 1700000000);
  EXPECT_EQ(times, (std::vector<int>{3, 4})) << "the newest two, oldest first";

  EXPECT_TRUE(CHistoryMsger::DeleteChatHistoryMsg(7, 100));
  EXPECT_EQ(CHistoryMsger::CountChatHistoryMsg(7, 100), 0);
  EXPECT_EQ(CHistoryMsger::CountChatHistoryMsg(7, 200), 5);
}

TEST_F(HistoryStore, GroupHistoriesAreDeletedOneOrAll) {
  Use("groups");
  _STRU_CMM_CHAT_CM g;
  for (int group : {1, 2, 2}) {
    FillComm(g, group, 300, group);
    CHistoryMsger::WriteCommHistoryMsg(7, &g);
  }
  EXPECT_EQ(CHistoryMsger::CountCommHistoryMsg(7, 2), 2);
  EXPECT_TRUE(CHistoryMsger::DeleteCommHistoryMsgByCommunityID(7, 2));
  EXPECT_EQ(CHistoryMsger::CountCommHistoryMsg(7, 2), 0);
  EXPECT_EQ(CHistoryMsger::CountCommHistoryMsg(7, 1), 1);
  EXPECT_TRUE(CHistoryMsger::DeleteCommHistoryMsg(7));
  EXPECT_EQ(CHistoryMsger::CountCommHistoryMsg(7, 1), 0);
}

TEST_F(HistoryStore, EnumeratesAHundredThousandMessagesInOrder) {
  Use("many");
  const int kCount = 100000;
  WriteMany(kCount, [](_STRU_TEXT_CHAT& r, int n) {
    r.i64UserId = 100;
    r.strText = "a message of an ordinary length, with {f3} an emoticon";
    r.nTime = 1700000000 + n;
  });
  if (HasFatalFailure()) return;
  CHistoryMsger h;
  _STRU_TEXT_CHAT r;
  int n = 0;
  bool ordered = true;
  while (h.EnumChatHistoryMsg(7, 100, &r)) ordered = ordered && r.nTime == 1700000000 + n++;
  EXPECT_EQ(n, kCount);
  EXPECT_TRUE(ordered);
  EXPECT_EQ(CHistoryMsger::CountChatHistoryMsg(7, 100), kCount);
}

TEST_F(HistoryStore, UnreadableRowsAreSkippedNotFatal) {
  Use("badrow");
  _STRU_TEXT_CHAT r;
  FillText(r, 100, 1);
  CHistoryMsger::WriteChatHistoryMsg(7, 100, &r);
  CHistoryMsger::WriteChatTempMsg(7, &r);
  CHistoryMsger::CloseAll();
  {
    hestel::CHistoryDb db;
    ASSERT_EQ(db.Open(DbPath(7)), hestel::CHistoryDb::STATE_OK);
    for (hestel::HistoryTable t : {hestel::TABLE_CHAT_HISTORY, hestel::TABLE_CHAT_TEMP}) {
      ASSERT_TRUE(db.Append(t, 100, 100, 0, "\x01\x01garbage"));
    }
  }
  FillText(r, 100, 2);
  CHistoryMsger::WriteChatHistoryMsg(7, 100, &r);
  CHistoryMsger::WriteChatTempMsg(7, &r);

  CHistoryMsger h;
  std::vector<int> times;
  while (h.EnumChatHistoryMsg(7, 100, &r)) times.push_back(r.nTime - 1700000000);
  EXPECT_EQ(times, (std::vector<int>{1, 2}));
  times.clear();
  while (CHistoryMsger::PopChatTempMsg(7, 100, &r)) times.push_back(r.nTime - 1700000000);
  EXPECT_EQ(times, (std::vector<int>{1, 2}));
}

// A file cut short, a file of other bytes and another program's database
// are each kept beside a new store, which works; what could be read of our
// own damaged store is still there.
TEST_F(HistoryStore, DamagedOrForeignFilesAreSetAsideNeverLost) {
  struct Case {
    const char* name;
    const char* aside;
  } cases[] = {{"truncated", ".damaged-1"}, {"garbage", ".damaged-1"}, {"foreign", ".foreign-1"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Use(std::string("aside_") + c.name);
    std::string path = DbPath(7);
    std::string bytes;
    if (std::string(c.name) == "truncated") {
      _STRU_TEXT_CHAT r;
      for (int n = 0; n < 2000; ++n) {
        FillText(r, 100, n);
        CHistoryMsger::WriteChatHistoryMsg(7, 100, &r);
      }
      CHistoryMsger::CloseAll();  // the last connection folds the journal into the file
      std::ifstream in(path, std::ios::binary);
      bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      ASSERT_GT(bytes.size(), 100000u);
      bytes.resize(bytes.size() / 2);
    } else if (std::string(c.name) == "garbage") {
      bytes = std::string(5000, 'x');
      hestel::MakeFolder(m_folder + "/Users");
      hestel::MakeFolder(m_folder + "/Users/7");
    } else {
      hestel::MakeFolder(m_folder + "/Users");
      hestel::MakeFolder(m_folder + "/Users/7");
      sqlite3* db = nullptr;
      ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
      sqlite3_exec(db, "CREATE TABLE other(x); INSERT INTO other VALUES(1);", nullptr, nullptr, nullptr);
      sqlite3_close(db);
    }
    if (!bytes.empty()) {
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      out << bytes;
    }
    std::string message;
    CLogCapture log;
    EXPECT_EQ(CHistoryMsger::GetStoreState(7, &message), CHistoryMsger::STORE_RECOVERED);
    EXPECT_NE(message.find(c.aside), std::string::npos) << message;
    EXPECT_TRUE(log.Has("hestel", {"message store", std::string("History.db") + c.aside})) << log.Lines();
    EXPECT_TRUE(hestel::PathExists(path + c.aside));
    if (std::string(c.name) == "truncated") {
      int kept = CHistoryMsger::CountChatHistoryMsg(7, 100);
      EXPECT_GT(kept, 0) << "what could be read was copied";
      EXPECT_LT(kept, 2000);
    }
    _STRU_TEXT_CHAT r;
    FillText(r, 555, 1);
    EXPECT_TRUE(CHistoryMsger::WriteChatHistoryMsg(7, 555, &r));
    EXPECT_EQ(CHistoryMsger::CountChatHistoryMsg(7, 555), 1);
    CHistoryMsger::CloseAll();
    EXPECT_EQ(CHistoryMsger::GetStoreState(7), CHistoryMsger::STORE_OK) << "the new store opens cleanly";
  }
}

// A store that cannot be made (its account's folder is a file) fails, and the
// log says which step failed with SQLite's result; nothing is set aside.
TEST_F(HistoryStore, AStoreThatCannotBeMadeSaysWhyInTheLog) {
  Use("unmade");
  hestel::MakeFolder(m_folder + "/Users");
  std::ofstream(m_folder + "/Users/7") << "not a folder";
  CLogCapture log;
  std::string message;
  EXPECT_EQ(CHistoryMsger::GetStoreState(7, &message), CHistoryMsger::STORE_FAILED);
  EXPECT_NE(message.find("cannot create the message store"), std::string::npos) << message;
  EXPECT_TRUE(log.Has("hestel", {"History.db", "creating failed", "(SQLite 14)"})) << log.Lines();
  EXPECT_TRUE(log.Has("hestel", {"History.db", "cannot create the message store"})) << log.Lines();
  CHistoryMsger::CloseAll();
}

// A message the store refuses (here a trigger of the database makes every
// write into a table fail, as a full disk would) is not stored: the write
// says so, the log has the table, SQLite's code and text at error level, and
// GetLastWriteError gives the same reason until a write stores again.
TEST_F(HistoryStore, AMessageTheStoreRefusesIsLoggedWithSqlitesReason) {
  Use("refusing");
  ASSERT_EQ(CHistoryMsger::GetStoreState(7), CHistoryMsger::STORE_OK);  // makes the store
  CHistoryMsger::CloseAll();
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(DbPath(7).c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TRIGGER refuse BEFORE INSERT ON chat_history "
                           "BEGIN SELECT RAISE(ABORT, 'no room for it'); END;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
  }
  _STRU_TEXT_CHAT r;
  FillText(r, 100, 1);
  CLogCapture log;
  EXPECT_FALSE(CHistoryMsger::WriteChatHistoryMsg(7, 100, &r));
  const std::initializer_list<std::string> line = {"History.db", "storing a message into chat_history failed",
                                                   "SQLite 1811", "no room for it"};
  EXPECT_EQ(log.LevelOf("hestel", line), LOG_ERROR) << log.Lines();
  EXPECT_EQ(CHistoryMsger::GetLastWriteError(7), "SQLite 1811: no room for it");
  EXPECT_EQ(CHistoryMsger::CountChatHistoryMsg(7, 100), 0);
  // The other tables still take messages, and the reason is gone.
  EXPECT_TRUE(CHistoryMsger::WriteChatTempMsg(7, &r));
  EXPECT_EQ(CHistoryMsger::GetLastWriteError(7), "");
  CHistoryMsger::CloseAll();
}

#ifndef _WIN32
// A store of 100,000 messages and a writer killed in the middle of its work:
// after the restart the store opens cleanly and holds the 100,000 and every
// message whose write had returned, in order.
TEST_F(HistoryStore, AKilledWriterLosesNothingItHadWritten) {
  Use("killed");
  const int kHeld = 100000;
  WriteMany(kHeld, [](_STRU_TEXT_CHAT& r, int n) { FillText(r, 100, n); });
  if (HasFatalFailure()) return;
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(fds[0]);
    _STRU_TEXT_CHAT r;
    for (int n = kHeld; n < kHeld + 1000000; ++n) {
      FillText(r, 100, n);
      if (!CHistoryMsger::WriteChatHistoryMsg(7, 100, &r)) _exit(2);
      if (write(fds[1], &n, sizeof n) != sizeof n) _exit(3);
    }
    _exit(0);
  }
  close(fds[1]);
  int last = -1, n = 0;
  while (last < kHeld + 300 && read(fds[0], &n, sizeof n) == sizeof n) last = n;
  kill(child, SIGKILL);
  while (read(fds[0], &n, sizeof n) == sizeof n) last = n;  // what was written before the end
  close(fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
  ASSERT_GE(last, kHeld + 300);
  EXPECT_EQ(CHistoryMsger::GetStoreState(7), CHistoryMsger::STORE_OK);
  CHistoryMsger h;
  _STRU_TEXT_CHAT r, expected;
  int count = 0;
  bool ordered = true, whole = true;
  while (h.EnumChatHistoryMsg(7, 100, &r)) {
    ordered = ordered && r.nTime == 1700000000 + count;
    if (count % 997 == 0 || count > kHeld) {
      FillText(expected, 100, count);
      whole = whole && Same(r, expected);
    }
    ++count;
  }
  EXPECT_GE(count, last + 1);
  EXPECT_LE(count, last + 2) << "at most the message being written when the writer died";
  EXPECT_TRUE(ordered);
  EXPECT_TRUE(whole);
}
#endif

}  // namespace
