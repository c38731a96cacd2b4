// The history store "ferrowick.db" in the run directory (the folder of
// user.ini): an SQLite 3 database in WAL mode that remembers the article
// addresses the scrape fetched and the posts the blog was sent, so that a
// later run can skip them.
//
// Schema: one row in schema_version names the version; Open applies the
// forward migrations from that version to kSchemaVersion in one write
// transaction, so an older file is brought up to date and a newer one (from
// a later program) is refused rather than changed.
//   articles(url, fetched_at, outcome, has_body, content_hash)
//   posts(site, source_url or NULL, title_hash, title, category, postdate,
//         status, posted_at)
// Texts are stored as their GB18030 bytes (BLOB) and compared byte for byte;
// times are seconds since 1970 (UTC); hashes are SHA-256 in hexadecimal.
//
// Two programs on the same run directory share the file safely: SQLite's file
// locks order their writes, and each connection waits up to its busy timeout
// for the other's lock before giving up with "database is locked".
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "history/sqlite_statement.h"

namespace ferrowick::history {

inline constexpr std::string_view kHistoryFileName = "ferrowick.db";
inline constexpr int kSchemaVersion = 1;

struct OpenOptions {
  int busy_timeout_ms = 5000;  // how long a lock held by another program is waited for
};

struct ArticleRow {
  std::string url{};
  std::int64_t fetched_at = 0;
  std::string outcome{};
  bool has_body = false;
  std::string content_hash{};
};

struct PostRow {
  std::string site{};
  std::optional<std::string> source_url{};
  std::string title_hash{};
  std::string title{};
  std::string category{};
  std::string postdate{};
  int status = 0;
  std::int64_t posted_at = 0;
};

// Every method throws SqliteError when SQLite fails (a lock not released
// within the busy timeout, a full disk, a damaged file).
class HistoryStore {
 public:
  // Opens (creating when missing) run_directory/ferrowick.db, in WAL mode,
  // and brings its schema to kSchemaVersion.
  explicit HistoryStore(const std::filesystem::path& run_directory, OpenOptions options = {});

  int SchemaVersion();

  // For each url, whether a row with a body holds it; one read transaction.
  std::vector<bool> FetchedWithBody(const std::vector<std::string>& urls);
  // Adds the rows in one write transaction.
  void RecordArticles(const std::vector<ArticleRow>& rows);
  // The address of the newest article with `content_hash`.
  std::optional<std::string> SourceUrlOf(std::string_view content_hash);

  // A post to `site` answered 302: by `source_url` when given (or by title
  // among posts recorded without one), else by title.
  bool PostedBefore(std::string_view site, const std::optional<std::string>& source_url,
                    std::string_view title_hash);
  void RecordPost(const PostRow& row);
  // Removes every post record of `site`; returns how many went.
  int ForgetPosts(std::string_view site);

  Connection& connection() { return connection_; }

 private:
  void Migrate();

  Connection connection_;
};

// Seconds since 1970, now.
std::int64_t NowSeconds();

}  // namespace ferrowick::history
