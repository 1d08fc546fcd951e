// A message the store refuses is a loss the user hears of: the chat window
// that shows it says in a tip line that it was not kept, and the log says
// why with SQLite's code and text; a message for a closed window that cannot
// wait in the store opens its window rather than be lost.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "ChatTestFixture.h"
#include "LogCapture.h"

namespace chattest {
namespace {

const char kNotStoredTip[] = "tip|0|提示 这条消息未能保存到聊天记录";

bool HasLine(const std::vector<std::string>& lines, const std::string& line) {
  for (const std::string& l : lines)
    if (l == line) return true;
  return false;
}

class StoreFailure : public ChatWindowTest {
 protected:
  // Every write into the one-to-one tables of the own account's store fails
  // from now on (a trigger of the database refuses it, as a full disk would).
  void RefuseWrites() {
    ASSERT_EQ(CHistoryMsger::GetStoreState(kOwn), CHistoryMsger::STORE_OK);
    CHistoryMsger::CloseAll();
    const std::string path = m_store + "\\Users\\" + std::to_string(kOwn) + "\\History.db";
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK) << path;
    for (const char* table : {"chat_history", "chat_temp"}) {
      const std::string sql = std::string("CREATE TRIGGER refuse_") + table + " BEFORE INSERT ON " + table +
                              " BEGIN SELECT RAISE(ABORT, 'no room for it'); END;";
      EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    }
    sqlite3_close(db);
  }
};

TEST_F(StoreFailure, AMessageThatIsNotKeptIsShownWithATipAndLoggedWithSqlitesReason) {
  ASSERT_NO_FATAL_FAILURE(RefuseWrites());
  CLogCapture log;

  // An open window shows the message and says it was not kept.
  CIMChatDlg* echo = Open(kEcho);
  ASSERT_NE(echo, nullptr);
  _STRU_TEXT_CHAT first;
  Incoming(first, kEcho, "one");
  EXPECT_TRUE(m_pManager->OnResvChatMsg(&first));
  std::vector<std::string> lines = Lines(echo);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2], "peer|sender-nick|one");
  EXPECT_EQ(lines.back(), kNotStoredTip);
  EXPECT_TRUE(History(kEcho).empty());
  EXPECT_EQ(log.LevelOf("system", {"10002", "not kept in the history", "SQLite 1811", "no room for it"}), LOG_ERROR)
      << log.Lines();
  EXPECT_EQ(log.LevelOf("hestel", {"chat_history", "SQLite 1811", "no room for it"}), LOG_ERROR) << log.Lines();

  // A message for a closed window cannot wait in the store: its window
  // opens with it, and says it was not kept either.
  _STRU_TEXT_CHAT second;
  Incoming(second, kQing, "two");
  EXPECT_TRUE(m_pManager->OnResvChatMsg(&second)) << "shown, so nothing is announced for later";
  CIMChatDlg* qing = m_pManager->FindIMChatDlg(kQing);
  ASSERT_NE(qing, nullptr) << "the window opens rather than lose the message";
  lines = Lines(qing);
  EXPECT_TRUE(HasLine(lines, "peer|Q|two")) << lines.size();
  EXPECT_TRUE(HasLine(lines, kNotStoredTip));
  EXPECT_FALSE(CHistoryMsger::FindChatTempMsg(kOwn, kQing));
  EXPECT_EQ(log.LevelOf("system", {"10003", "could not be kept until its window opens", "SQLite 1811"}), LOG_ERROR)
      << log.Lines();
}

}  // namespace
}  // namespace chattest
