// One account's message store on SQLite: the history and the temporary
// messages of one-to-one conversations (keyed by the peer) and of groups
// (keyed by the group), each message a blob of HistoryBlob.h in arrival order.
// Every statement is prepared with bound parameters. Not thread-safe on its
// own: CHistoryMsger makes one call at a time. Portable.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace hestel {

// Which of the four tables an operation works on.
enum HistoryTable { TABLE_CHAT_HISTORY = 0, TABLE_COMM_HISTORY, TABLE_CHAT_TEMP, TABLE_COMM_TEMP, TABLE_COUNT };

struct tagStoredRow {
  int64_t seq = 0;
  std::string blob;
};

class CHistoryDb {
 public:
  enum State { STATE_OK = 0, STATE_RECOVERED = 1, STATE_FAILED = 2 };

  CHistoryDb() = default;
  ~CHistoryDb();
  CHistoryDb(const CHistoryDb&) = delete;
  CHistoryDb& operator=(const CHistoryDb&) = delete;

  // Opens (creating when missing) the database at path (a native path: GBK
  // on Windows). A file that is damaged or not this store's is renamed aside
  // and what can be read of it is copied into a new store (STATE_RECOVERED).
  State Open(const std::string& path);
  void Close();
  bool IsOpen() const { return m_db != nullptr; }
  State GetState() const { return m_state; }
  const std::string& GetStateText() const { return m_message; }

  // Appends a message; sender and time are kept beside the blob. A message
  // the store refuses is logged as an error with SQLite's code and text,
  // which GetLastWriteError gives too.
  bool Append(HistoryTable table, int64_t conversation, int64_t sender, int32_t time,
              const std::string& blob);
  // Why the last Append failed ("SQLite <code>: <text>"); empty after one that
  // stored its message.
  const std::string& GetLastWriteError() const { return m_lastWriteError; }
  // Up to limit rows of a conversation with seq > after, in order.
  bool ReadAfter(HistoryTable table, int64_t conversation, int64_t after, int limit,
                 std::vector<tagStoredRow>* rows);
  // The seq before the newest `last` rows of a conversation (0 when it has
  // no more than that), so reading after it gives the newest `last`.
  bool SeqBeforeNewest(HistoryTable table, int64_t conversation, int last, int64_t* seq);
  // Takes the oldest row of a conversation out (read and delete in one
  // transaction); false when there is none.
  bool PopOldest(HistoryTable table, int64_t conversation, std::string* blob);
  int Count(HistoryTable table, int64_t conversation);
  bool DeleteConversation(HistoryTable table, int64_t conversation);
  bool DeleteAll(HistoryTable table);
  // How many stored rows of the conversation have each digest (BlobDigest).
  bool CountDigests(HistoryTable table, int64_t conversation, std::map<int64_t, int>* counts);

  // Groups many appends into one transaction.
  bool Begin();
  bool Commit();
  void Rollback();

 private:
  bool OpenFile(const std::string& path, bool create);
  bool Configure();
  bool CreateSchema();
  // "ok", "foreign", "damaged" or "empty" for the open file.
  std::string Inspect();
  void Salvage(const std::string& damagedPath);
  bool Exec(const char* sql);
  sqlite3_stmt* Prepare(const char* sql);
  // Why the store failed, kept for GetStateText and logged with the
  // SQLite result and the system's code (0: none).
  void Report(const std::string& path, const char* what, unsigned long systemError = 0);

  // An Append that failed: kept and logged with SQLite's code and text.
  bool WriteFailed(HistoryTable table, const char* step);

  sqlite3* m_db = nullptr;
  std::string m_path;
  State m_state = STATE_FAILED;
  std::string m_message;
  std::string m_lastWriteError;
  int m_transaction = 0;
};

// Converts a native path to the UTF-8 that SQLite takes (GBK to UTF-8 on
// Windows; unchanged elsewhere).
std::string PathForSqlite(const std::string& nativePath);
// Renames a file, replacing nothing: false when the target exists.
bool RenameFile(const std::string& from, const std::string& to);
// The system's code of the file helper that failed last on this thread.
unsigned long LastFileError();
bool PathExists(const std::string& path);
bool MakeFolder(const std::string& path);

}  // namespace hestel
