#include "history/internal/sqlite_statement.h"

#include "history/owner_only_files.h"

namespace ferrowick::history::internal {

Connection::Connection(const std::filesystem::path& file, bool create) {
  MakeOwnerOnly(file, create);
  const int code = sqlite3_open_v2(
      file.c_str(), &db_,
      SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0) | SQLITE_OPEN_FULLMUTEX, nullptr);
  if (code != SQLITE_OK) {
    SqliteError error{code, db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(code)};
    sqlite3_close(db_);
    db_ = nullptr;
    throw error;
  }
  sqlite3_extended_result_codes(db_, 0);
}

Connection::~Connection() { sqlite3_close_v2(db_); }

void Connection::Check(int code, int ok) {
  if (code == ok || code == SQLITE_OK) return;
  throw SqliteError{code, sqlite3_errmsg(db_)};
}

void Connection::Execute(std::string_view sql) {
  const char* rest = sql.data();
  const char* end = sql.data() + sql.size();
  while (rest < end) {
    sqlite3_stmt* raw = nullptr;
    const char* tail = nullptr;
    // Each pass compiles one statement and leaves tail at the next; trailing whitespace or a
    // comment gives a null statement, which is skipped.
    Check(sqlite3_prepare_v2(db_, rest, static_cast<int>(end - rest), &raw, &tail));
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> statement(raw, sqlite3_finalize);
    if (raw != nullptr) {
      int code;
      while ((code = sqlite3_step(raw)) == SQLITE_ROW) {
      }
      Check(code, SQLITE_DONE);
    }
    rest = tail;
  }
}

// Only the first row's first column is returned. A NULL there gives an empty string; nullopt means
// no row.
std::optional<std::string> Connection::Query(std::string_view sql) {
  Statement statement(*this, sql);
  if (!statement.Step()) return std::nullopt;
  return statement.Bytes(0);
}

Statement::Statement(Connection& connection, std::string_view sql)
    : connection_(connection), statement_(nullptr, sqlite3_finalize) {
  sqlite3_stmt* raw = nullptr;
  connection_.Check(sqlite3_prepare_v2(connection_.handle(), sql.data(),
                                       static_cast<int>(sql.size()), &raw, nullptr));
  statement_.reset(raw);
}

Statement& Statement::Bind(int index, std::string_view bytes) {
  // A zero-length BLOB, not NULL, for the empty text.
  connection_.Check(sqlite3_bind_blob64(statement_.get(), index, bytes.empty() ? "" : bytes.data(),
                                        bytes.size(), SQLITE_TRANSIENT));
  return *this;
}

Statement& Statement::Bind(int index, std::int64_t value) {
  connection_.Check(sqlite3_bind_int64(statement_.get(), index, value));
  return *this;
}

Statement& Statement::BindNull(int index) {
  connection_.Check(sqlite3_bind_null(statement_.get(), index));
  return *this;
}

bool Statement::Step() {
  const int code = sqlite3_step(statement_.get());
  if (code == SQLITE_ROW) return true;
  if (code == SQLITE_DONE) return false;
  sqlite3_reset(statement_.get());
  throw SqliteError{code, sqlite3_errmsg(connection_.handle())};
}

// Resetting at the end lets a loop bind the next row to the same compiled insert.
void Statement::Run() {
  while (Step()) {
  }
  Reset();
}

void Statement::Reset() {
  sqlite3_reset(statement_.get());
  sqlite3_clear_bindings(statement_.get());
}

std::int64_t Statement::Integer(int column) const {
  return sqlite3_column_int64(statement_.get(), column);
}

// The blob is fetched before its size, since fetching may convert the value: an integer 2 comes
// back as "2". NULL and a zero-length blob both give an empty string, so IsNull has to be asked
// first where they differ.
std::string Statement::Bytes(int column) const {
  const void* data = sqlite3_column_blob(statement_.get(), column);
  const int size = sqlite3_column_bytes(statement_.get(), column);
  return data == nullptr ? std::string() : std::string(static_cast<const char*>(data), size);
}

bool Statement::IsNull(int column) const {
  return sqlite3_column_type(statement_.get(), column) == SQLITE_NULL;
}

Transaction::Transaction(Connection& connection, bool write) : connection_(connection) {
  // IMMEDIATE takes the write lock at the start, where the busy timeout applies, rather than at
  // the first write, where a stale read snapshot would fail without waiting.
  connection_.Execute(write ? "BEGIN IMMEDIATE" : "BEGIN");
}

Transaction::~Transaction() {
  if (!open_) return;
  try {
    connection_.Execute("ROLLBACK");
  } catch (const SqliteError&) {
    // Nothing to roll back (SQLite already did): the transaction is gone.
  }
}

void Transaction::Commit() {
  // If COMMIT throws, open_ stays true and the destructor rolls back.
  connection_.Execute("COMMIT");
  open_ = false;
}

}  // namespace ferrowick::history::internal
