// A thin owner of one SQLite connection and its prepared statements, so that
// every statement is prepared once, bound by position and finalized, and no
// value is ever pasted into SQL text. Only the history module (and its tests)
// include this: SQLite's own header stays behind the module's API.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "history/sqlite_error.h"

namespace ferrowick::history::internal {

class Connection;

// One prepared statement. Bind numbers count from 1, as in SQLite.
class Statement {
 public:
  Statement(Connection& connection, std::string_view sql);
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  // Bytes are bound as a BLOB: Text is GB18030 and is compared byte for byte.
  Statement& Bind(int index, std::string_view bytes);
  Statement& Bind(int index, std::int64_t value);
  Statement& BindNull(int index);
  // One step: true when a row is there, false when done. Throws SqliteError.
  bool Step();
  // Steps to the end and resets the statement for the next use.
  void Run();
  // Ready for new bindings.
  void Reset();

  std::int64_t Integer(int column) const;
  std::string Bytes(int column) const;
  bool IsNull(int column) const;

 private:
  Connection& connection_;
  std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> statement_;
};

class Connection {
 public:
  // Opens `file` for reading and writing, creating it when missing unless
  // `create` is false; the file and its -wal and -shm files are made owner
  // only (MakeOwnerOnly) first. Throws SqliteError.
  explicit Connection(const std::filesystem::path& file, bool create = true);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Runs fixed SQL without parameters, each statement of it prepared and
  // stepped in turn (schema changes, pragmas, transactions).
  void Execute(std::string_view sql);
  // The first column of the first row of fixed SQL, as text.
  std::optional<std::string> Query(std::string_view sql);

  sqlite3* handle() { return db_; }
  // Throws SqliteError for `code` unless it is `ok`.
  void Check(int code, int ok = SQLITE_OK);

 private:
  sqlite3* db_ = nullptr;
};

// BEGIN on construction (IMMEDIATE for a writer), ROLLBACK unless Commit ran.
class Transaction {
 public:
  Transaction(Connection& connection, bool write);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  void Commit();

 private:
  Connection& connection_;
  bool open_ = true;
};

}  // namespace ferrowick::history::internal
