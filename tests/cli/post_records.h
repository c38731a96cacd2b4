// The post records of a run directory's history, read from ferrowick.db with
// SQLite itself, and SQL run on that file as another program would run it.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace ferrowick::cli::testing {

struct StoredPost {
  std::string title;                      // GB18030 bytes
  std::optional<std::string> source_url;  // nullopt: recorded without one
  int status = 0;
  bool operator==(const StoredPost&) const = default;
};

inline std::string ColumnBytes(sqlite3_stmt* statement, int column) {
  const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement, column));
  return std::string(bytes ? bytes : "",
                     static_cast<std::size_t>(sqlite3_column_bytes(statement, column)));
}

// Every post record, oldest first.
inline std::vector<StoredPost> StoredPosts(const std::filesystem::path& run_directory) {
  std::vector<StoredPost> posts;
  sqlite3* db = nullptr;
  const std::string file = (run_directory / "ferrowick.db").string();
  EXPECT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* query = nullptr;
  EXPECT_EQ(sqlite3_prepare_v2(db, "SELECT title, source_url, status FROM posts ORDER BY id", -1,
                               &query, nullptr),
            SQLITE_OK);
  while (query && sqlite3_step(query) == SQLITE_ROW) {
    StoredPost post{.title = ColumnBytes(query, 0), .status = sqlite3_column_int(query, 2)};
    if (sqlite3_column_type(query, 1) != SQLITE_NULL) post.source_url = ColumnBytes(query, 1);
    posts.push_back(std::move(post));
  }
  sqlite3_finalize(query);
  sqlite3_close(db);
  return posts;
}

// Runs `sql` (statements with ?-free literals) on ferrowick.db, creating it.
inline void RunSql(const std::filesystem::path& run_directory, const std::string& sql) {
  sqlite3* db = nullptr;
  const std::string file = (run_directory / "ferrowick.db").string();
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  char* error = nullptr;
  const int code = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
  const std::string reason = error ? error : "";
  sqlite3_free(error);
  sqlite3_close(db);
  ASSERT_EQ(code, SQLITE_OK) << reason;
}

}  // namespace ferrowick::cli::testing
