// The failure every call of the history store throws when SQLite fails.
#pragma once

#include <stdexcept>
#include <string>
#include <utility>

namespace ferrowick::history {

// An SQLite failure: SQLite's result code (such as 5, SQLITE_BUSY) and the
// library's message ("database is locked").
struct SqliteError : std::runtime_error {
  SqliteError(int code, std::string message)
      : std::runtime_error(message), code(code), message(std::move(message)) {}
  int code = 0;
  std::string message;
};

}  // namespace ferrowick::history
