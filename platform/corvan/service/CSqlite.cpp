/*
 * Wraps the SQLite C API in three classes: a connection that records each failure's text and
 * count, a prepared statement whose binds, steps and resets report to that connection, and a
 * transaction guard over it. A statement remembers its connection at Prepare, so that connection
 * must outlive it. A bind that fails marks the statement, and Step and Run then refuse to execute
 * until Reset clears the mark.
 */
#include "CSqlite.h"

#include <sqlite3.h>

#ifdef _WIN32
#include <windows.h>
#endif

namespace corvan {

std::string SqlitePath(const std::string& systemPath) {
#ifdef _WIN32
  // The length -1 counts the terminating null, so both sizes include it; any conversion failure
  // returns the path unchanged.
  int wide = MultiByteToWideChar(CP_ACP, 0, systemPath.c_str(), -1, nullptr, 0);
  if (wide <= 0) return systemPath;
  std::wstring w(size_t(wide), L'\0');
  MultiByteToWideChar(CP_ACP, 0, systemPath.c_str(), -1, &w[0], wide);
  int bytes = WideCharToMultiByte(CP_UTF8, 0, w.c_str(), -1, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return systemPath;
  std::string out(size_t(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.c_str(), -1, &out[0], bytes, nullptr, nullptr);
  // Drops the terminator the conversion wrote, e.g. 9 bytes become an 8-byte string.
  out.resize(size_t(bytes - 1));
  return out;
#else
  return systemPath;
#endif
}

CSqlDatabase::~CSqlDatabase() { Close(); }

bool CSqlDatabase::Open(const std::string& path, std::string& error) {
  // Any earlier connection closes first, so reopening does not leak a handle.
  Close();
  // NOMUTEX leaves the connection unlocked by SQLite, so one thread at a time must use it.
  int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
  if (sqlite3_open_v2(path.c_str(), &m_db, flags, nullptr) != SQLITE_OK) {
    // The message is read before Close, since open_v2 can hand back a handle even on failure.
    error = "cannot open " + path + ": " + LastError();
    Close();
    return false;
  }
  // A locked database is retried for up to 2000 ms before a statement fails as busy.
  sqlite3_busy_timeout(m_db, 2000);
  return true;
}

void CSqlDatabase::Close() {
  if (m_db) sqlite3_close_v2(m_db);
  m_db = nullptr;
}

bool CSqlDatabase::Execute(const char* sql, std::string& error) {
  char* message = nullptr;
  const int rc = m_db ? sqlite3_exec(m_db, sql, nullptr, nullptr, &message) : SQLITE_MISUSE;
  if (rc != SQLITE_OK) {
    error = message ? message : "no database";
    sqlite3_free(message);
    m_lastFailure = std::string(sql) + ": SQLite " + std::to_string(rc) + ": " + error;
    ++m_failures;
    return false;
  }
  return true;
}

void CSqlDatabase::NoteFailure(const char* step, int code) {
  m_lastFailure = std::string(step) + ": SQLite " + std::to_string(code) + ": " +
                  (m_db ? sqlite3_errmsg(m_db) : "no database");
  ++m_failures;
}

int CSqlDatabase::Changes() const { return m_db ? sqlite3_changes(m_db) : 0; }

std::string CSqlDatabase::LastError() const { return m_db ? sqlite3_errmsg(m_db) : "no database"; }

CSqlStatement::~CSqlStatement() {
  if (m_stmt) sqlite3_finalize(m_stmt);
}

bool CSqlStatement::Prepare(CSqlDatabase& db, const char* sql) {
  if (m_stmt) sqlite3_finalize(m_stmt);
  m_stmt = nullptr;
  m_db = &db;
  if (!db.Handle()) return false;
  // PERSISTENT tells SQLite the statement lives long and is reused, as the store's statements are.
  const int rc = sqlite3_prepare_v3(db.Handle(), sql, -1, SQLITE_PREPARE_PERSISTENT, &m_stmt, nullptr);
  if (rc != SQLITE_OK) db.NoteFailure(sql, rc);
  return rc == SQLITE_OK;
}

CSqlStatement& CSqlStatement::Bind(int index, int64_t value) {
  if (m_stmt && sqlite3_bind_int64(m_stmt, index, value) != SQLITE_OK) m_failed = true;
  return *this;
}

CSqlStatement& CSqlStatement::Bind(int index, const std::string& text) {
  if (m_stmt && sqlite3_bind_text(m_stmt, index, text.data(), int(text.size()), SQLITE_TRANSIENT) != SQLITE_OK)
    m_failed = true;
  return *this;
}

CSqlStatement& CSqlStatement::BindBlob(int index, const void* data, size_t size) {
  // A zero-size blob gets a non-null pointer so it binds as an empty blob, not as NULL.
  if (m_stmt && sqlite3_bind_blob(m_stmt, index, size ? data : "", int(size), SQLITE_TRANSIENT) != SQLITE_OK)
    m_failed = true;
  return *this;
}

bool CSqlStatement::Step() {
  if (!m_stmt || m_failed) return false;
  const int rc = sqlite3_step(m_stmt);
  // Both a finished statement and an error return false; only errors are noted.
  if (rc != SQLITE_ROW && rc != SQLITE_DONE && m_db) m_db->NoteFailure(sqlite3_sql(m_stmt), rc);
  return rc == SQLITE_ROW;
}

bool CSqlStatement::Run() {
  if (!m_stmt || m_failed) {
    if (m_stmt && m_db) m_db->NoteFailure(sqlite3_sql(m_stmt), SQLITE_RANGE);  // a value could not be bound
    Reset();
    return false;
  }
  int rc = sqlite3_step(m_stmt);
  if (rc != SQLITE_DONE && rc != SQLITE_ROW && m_db) m_db->NoteFailure(sqlite3_sql(m_stmt), rc);
  // Resets on every path so the next Bind starts from a clean statement.
  Reset();
  return rc == SQLITE_DONE || rc == SQLITE_ROW;
}

void CSqlStatement::Reset() {
  if (!m_stmt) return;
  sqlite3_reset(m_stmt);
  // Unbound parameters become NULL on the next run instead of keeping old values.
  sqlite3_clear_bindings(m_stmt);
  m_failed = false;
}

int64_t CSqlStatement::Int(int column) const { return m_stmt ? sqlite3_column_int64(m_stmt, column) : 0; }

std::string CSqlStatement::Text(int column) const {
  if (!m_stmt) return std::string();
  // Reading as a blob returns the stored bytes whole, embedded nulls included.
  const void* data = sqlite3_column_blob(m_stmt, column);
  int size = sqlite3_column_bytes(m_stmt, column);
  return data && size > 0 ? std::string(static_cast<const char*>(data), size_t(size)) : std::string();
}

CSqlTransaction::CSqlTransaction(CSqlDatabase& db) : m_db(db) {
  std::string error;
  // IMMEDIATE takes the write lock at once, so waiting on another writer happens here rather than
  // midway.
  m_open = m_db.Execute("BEGIN IMMEDIATE", error);
}

CSqlTransaction::~CSqlTransaction() {
  if (m_open) RollBack();
}

// Quietly: the failure that led here stays the one noted. SQLite may have
// rolled back already (a full disk, an interrupted statement).
void CSqlTransaction::RollBack() {
  m_open = false;
  // Rolls back only while a transaction is still open, so an automatic rollback is not repeated.
  if (m_db.Handle() && !sqlite3_get_autocommit(m_db.Handle()))
    sqlite3_exec(m_db.Handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

bool CSqlTransaction::Commit() {
  std::string error;
  if (!m_open) return false;
  if (m_db.Execute("COMMIT", error)) {
    m_open = false;
    return true;
  }
  RollBack();  // a COMMIT that failed leaves the transaction open
  return false;
}

}  // namespace corvan
