/*
 * Implements the SQLite message store. Open checks an existing file, sets aside and salvages one
 * that is damaged or foreign, and ensures the four tables and their conv indexes exist. Each row
 * operation builds its SQL once per table into a function-local static, takes a prepared statement
 * from a per-connection cache, and wraps it in CStatement so it is reset and unbound when the
 * scope ends. The cache is a process-wide map keyed by the sqlite3 handle, and Close finalizes
 * that connection's statements. Begin, Commit and Rollback keep a nesting depth in m_transaction,
 * so only the outermost pair issues BEGIN and COMMIT.
 */
#include "HistoryDb.h"

#include <sqlite3.h>

#include <cstdio>
#include <map>

#include "HistoryBlob.h"
#include "Scrivel.h"

namespace hestel {

namespace {

// "VESK" in the database header marks the file as this store's.
const int kApplicationId = 0x5645534B;
const int kSchemaVersion = 1;

// Indexed by HistoryTable, so the order must match the enum.
const char* const kTables[TABLE_COUNT] = {"chat_history", "comm_history", "chat_temp", "comm_temp"};

// Does not own the statement, because the cache finalizes it; the destructor only resets it and
// clears its bindings so the next call can reuse it.
class CStatement {
 public:
  explicit CStatement(sqlite3_stmt* stmt) : m_stmt(stmt) {}
  ~CStatement() {
    if (m_stmt) {
      sqlite3_reset(m_stmt);
      sqlite3_clear_bindings(m_stmt);
    }
  }
  sqlite3_stmt* get() const { return m_stmt; }
  explicit operator bool() const { return m_stmt != nullptr; }

 private:
  sqlite3_stmt* m_stmt;
};

}  // namespace

// Prepared statements of one connection, by their text.
struct tagStatementCache {
  // Keyed by the SQL text, so each distinct statement is prepared once per connection.
  std::map<std::string, sqlite3_stmt*> statements;
};

static std::map<sqlite3*, tagStatementCache>& Caches() {
  static std::map<sqlite3*, tagStatementCache> caches;
  return caches;
}

CHistoryDb::~CHistoryDb() { Close(); }

void CHistoryDb::Close() {
  if (!m_db) return;
  // The cached statements are finalized before sqlite3_close_v2, so the connection can close at
  // once rather than linger until they are gone.
  auto it = Caches().find(m_db);
  if (it != Caches().end()) {
    for (auto& entry : it->second.statements) sqlite3_finalize(entry.second);
    Caches().erase(it);
  }
  sqlite3_close_v2(m_db);
  m_db = nullptr;
  // A reopened connection starts at transaction depth zero.
  m_transaction = 0;
}

bool CHistoryDb::OpenFile(const std::string& path, bool create) {
  Close();
  // Without create, a missing file is an error rather than a new empty database.
  int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0);
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(PathForSqlite(path).c_str(), &db, flags, nullptr);
  if (rc != SQLITE_OK) {
    WriteLog(LOG_ERROR, "hestel", "message store %s: %s failed: %s (SQLite %d)", path.c_str(),
             create ? "creating" : "opening", sqlite3_errstr(rc), rc);
    if (db) sqlite3_close_v2(db);
    return false;
  }
  m_db = db;
  m_path = path;
  // Waits up to 5000 ms on a locked database before a statement reports busy; extended result
  // codes let Report and WriteFailed log the specific code.
  sqlite3_busy_timeout(m_db, 5000);
  sqlite3_extended_result_codes(m_db, 1);
  return true;
}

bool CHistoryDb::Exec(const char* sql) {
  return m_db && sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Returns the cached statement for this exact text if there is one; otherwise prepares it as
// persistent and caches it. A failed prepare caches nothing, so the next call tries again.
sqlite3_stmt* CHistoryDb::Prepare(const char* sql) {
  if (!m_db) return nullptr;
  tagStatementCache& cache = Caches()[m_db];
  auto it = cache.statements.find(sql);
  if (it != cache.statements.end()) return it->second;
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK) {
    sqlite3_finalize(stmt);
    return nullptr;
  }
  cache.statements[sql] = stmt;
  return stmt;
}

void CHistoryDb::Report(const std::string& path, const char* what, unsigned long systemError) {
  // Starts from the caller's text and adds SQLite's message only while a connection is open.
  m_message = what;
  const int result = m_db ? sqlite3_extended_errcode(m_db) : SQLITE_OK;
  if (m_db) {
    m_message += ": ";
    m_message += sqlite3_errmsg(m_db);
  }
  WriteLog(LOG_ERROR, "hestel", "message store %s: %s (SQLite %d, error %lu)", path.c_str(), m_message.c_str(),
           result, systemError);
}

bool CHistoryDb::Configure() {
  // WAL keeps every committed message through a killed process; NORMAL
  // syncs at checkpoints, so an append costs no flush of its own.
  Exec("PRAGMA journal_mode=WAL");
  // The journal mode's result is not checked; only synchronous and foreign_keys decide whether
  // Configure succeeds.
  return Exec("PRAGMA synchronous=NORMAL") && Exec("PRAGMA foreign_keys=OFF");
}

bool CHistoryDb::CreateSchema() {
  std::string sql = "BEGIN;";
  for (const char* t : kTables) {
    std::string name(t);
    sql += "CREATE TABLE IF NOT EXISTS " + name +
           "(seq INTEGER PRIMARY KEY AUTOINCREMENT, conv INTEGER NOT NULL,"
           " sender INTEGER NOT NULL DEFAULT 0, time INTEGER NOT NULL DEFAULT 0,"
           " body BLOB NOT NULL, digest INTEGER NOT NULL DEFAULT 0);";
    sql += "CREATE INDEX IF NOT EXISTS " + name + "_conv ON " + name + "(conv, seq);";
  }
  char pragmas[96];
  snprintf(pragmas, sizeof pragmas, "PRAGMA application_id=%d;PRAGMA user_version=%d;", kApplicationId,
           kSchemaVersion);
  sql += pragmas;
  sql += "COMMIT;";
  if (Exec(sql.c_str())) return true;
  Exec("ROLLBACK");
  return false;
}

// Reads application_id first, and a failed read means damaged. A different id means foreign,
// except id 0 with no schema objects, which is a fresh empty file. Only a file with this store's
// id gets quick_check(1), whose first row reads "ok" for a sound file.
std::string CHistoryDb::Inspect() {
  sqlite3_stmt* stmt = nullptr;
  int appId = -1;
  if (sqlite3_prepare_v2(m_db, "PRAGMA application_id", -1, &stmt, nullptr) == SQLITE_OK &&
      sqlite3_step(stmt) == SQLITE_ROW)
    appId = sqlite3_column_int(stmt, 0);
  sqlite3_finalize(stmt);
  if (appId == -1) return "damaged";
  if (appId != kApplicationId) {
    int objects = -1;
    stmt = nullptr;
    if (sqlite3_prepare_v2(m_db, "SELECT count(*) FROM sqlite_master", -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW)
      objects = sqlite3_column_int(stmt, 0);
    sqlite3_finalize(stmt);
    if (objects < 0) return "damaged";
    return (appId == 0 && objects == 0) ? "empty" : "foreign";
  }
  std::string verdict = "damaged";
  stmt = nullptr;
  if (sqlite3_prepare_v2(m_db, "PRAGMA quick_check(1)", -1, &stmt, nullptr) == SQLITE_OK &&
      sqlite3_step(stmt) == SQLITE_ROW) {
    const unsigned char* text = sqlite3_column_text(stmt, 0);
    if (text && std::string(reinterpret_cast<const char*>(text)) == "ok") verdict = "ok";
  }
  sqlite3_finalize(stmt);
  return verdict;
}

CHistoryDb::State CHistoryDb::Open(const std::string& path) {
  Close();
  m_message.clear();
  // m_state starts as STATE_FAILED, so each early return reports failure.
  m_state = STATE_FAILED;
  if (!PathExists(path)) {
    if (!OpenFile(path, true) || !Configure() || !CreateSchema()) {
      Report(path, "cannot create the message store");
      Close();
      return m_state;
    }
    m_state = STATE_OK;
    return m_state;
  }
  // An existing file that opens and is "ok" or "empty" is configured and kept; anything else,
  // including one that then fails Configure or CreateSchema, falls through as damaged or foreign.
  std::string verdict = OpenFile(path, false) ? Inspect() : "damaged";
  if (verdict == "ok" || verdict == "empty") {
    if (Configure() && CreateSchema()) {
      m_state = STATE_OK;
      return m_state;
    }
    verdict = "damaged";
  }
  Close();
  // Set the file aside under a free name (with its journal files), never
  // deleting it, and start a new store.
  std::string aside;
  // Tries ".damaged-1" to ".damaged-999" (or ".foreign-N") and takes the first free name; if all
  // are taken, aside stays empty and Open fails without touching the file.
  for (int n = 1; n < 1000; ++n) {
    char suffix[32];
    snprintf(suffix, sizeof suffix, ".%s-%d", verdict == "foreign" ? "foreign" : "damaged", n);
    if (!PathExists(path + suffix)) {
      aside = path + suffix;
      break;
    }
  }
  if (aside.empty() || !RenameFile(path, aside)) {
    // The system code is 0 when no free name was found, since no file call failed then.
    Report(path, "the message store is damaged and cannot be set aside", aside.empty() ? 0 : LastFileError());
    return m_state;
  }
  // The WAL and shared-memory files follow the main file so the set-aside copy keeps pages not yet
  // checkpointed; their results are not checked.
  RenameFile(path + "-wal", aside + "-wal");
  RenameFile(path + "-shm", aside + "-shm");
  if (!OpenFile(path, true) || !Configure() || !CreateSchema()) {
    Report(path, "cannot create the message store");
    Close();
    return m_state;
  }
  // Only a damaged file is salvaged; a foreign file's rows are not copied.
  if (verdict == "damaged") Salvage(aside);
  m_state = STATE_RECOVERED;
  m_message = (verdict == "foreign" ? "the file was not a message store; it was kept as "
                                    : "the message store was damaged; what could be read was kept, "
                                      "the damaged file is ") +
              aside;
  WriteLog(LOG_ERROR, "hestel", "message store %s: %s", path.c_str(), m_message.c_str());
  return m_state;
}

void CHistoryDb::Salvage(const std::string& damagedPath) {
  // A file cut short still claims its old size in its header, which makes
  // SQLite refuse it whole; a zero size makes it go by the file's length, so
  // the pages that are there can be read.
  if (FILE* f = fopen(damagedPath.c_str(), "r+b")) {
    static const unsigned char kZero[4] = {0, 0, 0, 0};
    if (fseek(f, 28, SEEK_SET) == 0) fwrite(kZero, 1, sizeof kZero, f);
    fclose(f);
  }
  // The damaged file is read through a separate connection, and its rows are appended to the new
  // store.
  sqlite3* old = nullptr;
  if (sqlite3_open_v2(PathForSqlite(damagedPath).c_str(), &old, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    if (old) sqlite3_close_v2(old);
    return;
  }
  // One transaction around all appends; Append does not begin one itself.
  Begin();
  for (int t = 0; t < TABLE_COUNT; ++t) {
    std::string sql = std::string("SELECT conv, sender, time, body FROM ") + kTables[t] + " ORDER BY seq";
    sqlite3_stmt* read = nullptr;
    if (sqlite3_prepare_v2(old, sql.c_str(), -1, &read, nullptr) != SQLITE_OK) {
      sqlite3_finalize(read);
      continue;
    }
    // Rows are copied until the first that cannot be read.
    while (sqlite3_step(read) == SQLITE_ROW) {
      const void* body = sqlite3_column_blob(read, 3);
      int size = sqlite3_column_bytes(read, 3);
      // Rows with no body are skipped because Append refuses an empty blob.
      if (!body || size <= 0) continue;
      // The new store assigns a fresh seq, and Append recomputes the digest from the body.
      Append(static_cast<HistoryTable>(t), sqlite3_column_int64(read, 0), sqlite3_column_int64(read, 1),
             sqlite3_column_int(read, 2), std::string(static_cast<const char*>(body), static_cast<size_t>(size)));
    }
    sqlite3_finalize(read);
  }
  Commit();
  sqlite3_close_v2(old);
}

// Only the call that raises the depth from 0 to 1 starts a transaction; BEGIN IMMEDIATE takes the
// write lock at once. If that fails, the depth returns to 0.
bool CHistoryDb::Begin() {
  if (!m_db) return false;
  if (m_transaction++ > 0) return true;
  if (Exec("BEGIN IMMEDIATE")) return true;
  m_transaction = 0;
  return false;
}

// Inner Commits only lower the depth. The outermost one commits, and a failed COMMIT is rolled
// back so the connection does not stay inside a transaction.
bool CHistoryDb::Commit() {
  if (!m_db || m_transaction == 0) return false;
  if (--m_transaction > 0) return true;
  if (Exec("COMMIT")) return true;
  Exec("ROLLBACK");
  return false;
}

// Drops every nesting level at once, so an inner Rollback also cancels the outer work, and later
// Commits return false.
void CHistoryDb::Rollback() {
  if (!m_db || m_transaction == 0) return;
  m_transaction = 0;
  Exec("ROLLBACK");
}

bool CHistoryDb::Append(HistoryTable table, int64_t conversation, int64_t sender, int32_t time,
                        const std::string& blob) {
  // Built once per table and shared by every CHistoryDb instance; the text is also the cache key.
  static std::string sql[TABLE_COUNT];
  if (table < 0 || table >= TABLE_COUNT || blob.empty()) return false;
  if (sql[table].empty())
    sql[table] = std::string("INSERT INTO ") + kTables[table] +
                 "(conv, sender, time, body, digest) VALUES(?, ?, ?, ?, ?)";
  CStatement st(Prepare(sql[table].c_str()));
  if (!st) return WriteFailed(table, "preparing");
  sqlite3_bind_int64(st.get(), 1, conversation);
  sqlite3_bind_int64(st.get(), 2, sender);
  sqlite3_bind_int(st.get(), 3, time);
  // SQLITE_STATIC is enough because the step runs while blob is alive, and CStatement clears the
  // binding at scope end.
  sqlite3_bind_blob(st.get(), 4, blob.data(), static_cast<int>(blob.size()), SQLITE_STATIC);
  // The digest is stored beside the row for CountDigests.
  sqlite3_bind_int64(st.get(), 5, BlobDigest(blob));
  if (sqlite3_step(st.get()) != SQLITE_DONE) return WriteFailed(table, "storing");
  m_lastWriteError.clear();
  return true;
}

bool CHistoryDb::WriteFailed(HistoryTable table, const char* step) {
  const int code = m_db ? sqlite3_extended_errcode(m_db) : SQLITE_MISUSE;
  m_lastWriteError = "SQLite " + std::to_string(code) + ": " + (m_db ? sqlite3_errmsg(m_db) : "no database");
  WriteLog(LOG_ERROR, "hestel", "message store %s: %s a message into %s failed: %s", m_path.c_str(), step,
           kTables[table], m_lastWriteError.c_str());
  return false;
}

// Paging: after=0, limit=50 gives the first 50 rows, and the next call passes the last seq
// returned.
bool CHistoryDb::ReadAfter(HistoryTable table, int64_t conversation, int64_t after, int limit,
                           std::vector<tagStoredRow>* rows) {
  static std::string sql[TABLE_COUNT];
  rows->clear();
  if (table < 0 || table >= TABLE_COUNT) return false;
  if (sql[table].empty())
    sql[table] = std::string("SELECT seq, body FROM ") + kTables[table] +
                 " WHERE conv = ? AND seq > ? ORDER BY seq LIMIT ?";
  CStatement st(Prepare(sql[table].c_str()));
  if (!st) return false;
  sqlite3_bind_int64(st.get(), 1, conversation);
  sqlite3_bind_int64(st.get(), 2, after);
  sqlite3_bind_int(st.get(), 3, limit);
  int rc;
  while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
    tagStoredRow row;
    row.seq = sqlite3_column_int64(st.get(), 0);
    const void* body = sqlite3_column_blob(st.get(), 1);
    int size = sqlite3_column_bytes(st.get(), 1);
    // A row with an empty body keeps an empty blob.
    if (body && size > 0) row.blob.assign(static_cast<const char*>(body), static_cast<size_t>(size));
    rows->push_back(std::move(row));
  }
  // True only when stepping reached the end; an error midway returns false with rows partly
  // filled.
  return rc == SQLITE_DONE;
}

// With seqs 3, 7, 9, 12 and last=2, DESC order with OFFSET 2 gives 7, and ReadAfter(after=7)
// returns 9 and 12. When last is not below the count, no row comes back, seq stays 0, and the
// result is still true.
bool CHistoryDb::SeqBeforeNewest(HistoryTable table, int64_t conversation, int last, int64_t* seq) {
  static std::string sql[TABLE_COUNT];
  *seq = 0;
  if (table < 0 || table >= TABLE_COUNT || last <= 0) return false;
  if (sql[table].empty())
    sql[table] = std::string("SELECT seq FROM ") + kTables[table] +
                 " WHERE conv = ? ORDER BY seq DESC LIMIT 1 OFFSET ?";
  CStatement st(Prepare(sql[table].c_str()));
  if (!st) return false;
  sqlite3_bind_int64(st.get(), 1, conversation);
  sqlite3_bind_int(st.get(), 2, last);
  int rc = sqlite3_step(st.get());
  if (rc == SQLITE_ROW) *seq = sqlite3_column_int64(st.get(), 0);
  return rc == SQLITE_ROW || rc == SQLITE_DONE;
}

bool CHistoryDb::PopOldest(HistoryTable table, int64_t conversation, std::string* blob) {
  std::vector<tagStoredRow> rows;
  if (!Begin()) return false;
  // ReadAfter with after 0 and limit 1 yields the oldest row, which is then deleted by its seq
  // inside the same transaction.
  if (!ReadAfter(table, conversation, 0, 1, &rows) || rows.empty()) {
    Rollback();
    return false;
  }
  static std::string sql[TABLE_COUNT];
  if (sql[table].empty()) sql[table] = std::string("DELETE FROM ") + kTables[table] + " WHERE seq = ?";
  bool ok = false;
  {
    CStatement st(Prepare(sql[table].c_str()));
    if (st) {
      sqlite3_bind_int64(st.get(), 1, rows[0].seq);
      ok = sqlite3_step(st.get()) == SQLITE_DONE;
    }
  }
  // The blob is handed out only after the delete is committed, so on failure the row stays stored
  // and *blob is unchanged.
  if (!ok || !Commit()) {
    Rollback();
    return false;
  }
  *blob = std::move(rows[0].blob);
  return true;
}

// Returns 0 both for an empty conversation and on any error.
int CHistoryDb::Count(HistoryTable table, int64_t conversation) {
  static std::string sql[TABLE_COUNT];
  if (table < 0 || table >= TABLE_COUNT) return 0;
  if (sql[table].empty())
    sql[table] = std::string("SELECT count(*) FROM ") + kTables[table] + " WHERE conv = ?";
  CStatement st(Prepare(sql[table].c_str()));
  if (!st) return 0;
  sqlite3_bind_int64(st.get(), 1, conversation);
  return sqlite3_step(st.get()) == SQLITE_ROW ? sqlite3_column_int(st.get(), 0) : 0;
}

bool CHistoryDb::DeleteConversation(HistoryTable table, int64_t conversation) {
  static std::string sql[TABLE_COUNT];
  if (table < 0 || table >= TABLE_COUNT) return false;
  if (sql[table].empty()) sql[table] = std::string("DELETE FROM ") + kTables[table] + " WHERE conv = ?";
  CStatement st(Prepare(sql[table].c_str()));
  if (!st) return false;
  sqlite3_bind_int64(st.get(), 1, conversation);
  return sqlite3_step(st.get()) == SQLITE_DONE;
}

bool CHistoryDb::DeleteAll(HistoryTable table) {
  if (table < 0 || table >= TABLE_COUNT) return false;
  // The table name comes from kTables, so the statement is plain text without parameters.
  return Exec((std::string("DELETE FROM ") + kTables[table]).c_str());
}

// Stored digests A, A, B give {A: 2, B: 1}, which lets a caller compare how often each message
// occurs.
bool CHistoryDb::CountDigests(HistoryTable table, int64_t conversation, std::map<int64_t, int>* counts) {
  static std::string sql[TABLE_COUNT];
  counts->clear();
  if (table < 0 || table >= TABLE_COUNT) return false;
  if (sql[table].empty())
    sql[table] = std::string("SELECT digest FROM ") + kTables[table] + " WHERE conv = ?";
  CStatement st(Prepare(sql[table].c_str()));
  if (!st) return false;
  sqlite3_bind_int64(st.get(), 1, conversation);
  int rc;
  while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) ++(*counts)[sqlite3_column_int64(st.get(), 0)];
  return rc == SQLITE_DONE;
}

}  // namespace hestel
