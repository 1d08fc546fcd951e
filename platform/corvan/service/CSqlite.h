// A thin layer over SQLite for the service's store: one connection, prepared
// statements with bound parameters only. Portable.
#pragma once

#include <cstdint>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace corvan {

class CSqlStatement;

// A path as the system gives it (on Windows in the ANSI code page) as SQLite
// takes it (UTF-8); unchanged elsewhere.
std::string SqlitePath(const std::string& systemPath);

class CSqlDatabase {
 public:
  CSqlDatabase() = default;
  ~CSqlDatabase();
  CSqlDatabase(const CSqlDatabase&) = delete;
  CSqlDatabase& operator=(const CSqlDatabase&) = delete;

  // path is UTF-8 (":memory:" for a private database in memory).
  bool Open(const std::string& path, std::string& error);
  void Close();
  // Runs statements without parameters (schema, pragmas).
  bool Execute(const char* sql, std::string& error);
  sqlite3* Handle() const { return m_db; }
  std::string LastError() const;
  // Rows changed by the last statement.
  int Changes() const;
  // What failed last on this connection, with SQLite's code and text
  // ("commit: SQLite 5: database is locked"): every failed statement,
  // BEGIN and COMMIT notes itself here, so a caller can say why after a
  // rollback has changed SQLite's own last error.
  const std::string& LastFailure() const { return m_lastFailure; }
  void NoteFailure(const char* step, int code);
  // How many failures were noted so far.
  uint64_t Failures() const { return m_failures; }

 private:
  sqlite3* m_db = nullptr;
  std::string m_lastFailure;
  uint64_t m_failures = 0;
};

// One statement, prepared once and run many times.
class CSqlStatement {
 public:
  CSqlStatement() = default;
  ~CSqlStatement();
  CSqlStatement(const CSqlStatement&) = delete;
  CSqlStatement& operator=(const CSqlStatement&) = delete;

  bool Prepare(CSqlDatabase& db, const char* sql);
  // Parameters count from 1; every Bind resets the statement first time.
  CSqlStatement& Bind(int index, int64_t value);
  CSqlStatement& Bind(int index, const std::string& text);
  CSqlStatement& BindBlob(int index, const void* data, size_t size);
  // True while a row is available.
  bool Step();
  // Runs a statement that returns no rows; false on an error.
  bool Run();
  void Reset();
  int64_t Int(int column) const;
  std::string Text(int column) const;

 private:
  CSqlDatabase* m_db = nullptr;
  sqlite3_stmt* m_stmt = nullptr;
  bool m_failed = false;
};

// Commits on Commit(); rolls back when destroyed otherwise. A BEGIN or
// COMMIT that fails is noted in the database's LastFailure.
class CSqlTransaction {
 public:
  explicit CSqlTransaction(CSqlDatabase& db);
  ~CSqlTransaction();
  // False when the transaction could not begin (statements would then
  // commit one by one).
  bool IsOpen() const { return m_open; }
  bool Commit();

 private:
  void RollBack();

  CSqlDatabase& m_db;
  bool m_open = false;
};

}  // namespace corvan
