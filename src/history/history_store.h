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
//   scrape_runs(started_at, finished_at or NULL while its rows are still
//               being recorded)
//   scrape_rows(run, position, row_id, url, title, content, texts_at,
//               title_bytes, content_bytes): the Results rows of a run in
//               their order, as the table held them; only the newest
//               kKeptScrapeRuns runs of each task keep theirs
//               (TidyInBackground). Since version 4 a row's title and
//               content are in its run's file of row texts
//               ("ferrowick-rows/<run>.rows" beside the store, row_texts.h),
//               texts_at and the two sizes say where, and its title and
//               content columns are empty; a row of an older file has
//               texts_at NULL and its texts in those columns. A row whose
//               texts are missing from the file is left out when read, and
//               its run counts as not finished.
// articles, posts and scrape_runs each have a task column (version 3): the
// key of the task the row belongs to, the empty text for the first task, so
// the rows of an older file stay the first task's. A store is opened for one
// task (OpenOptions::task) and reads and writes that task's rows only.
// Texts are stored as their GB18030 bytes (BLOB, or in the row texts' files)
// and compared byte for byte;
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

#include "history/sqlite_error.h"

namespace ferrowick::history {

namespace internal {
class Connection;
}  // namespace internal
class RowTextsWriter;

inline constexpr std::string_view kHistoryFileName = "ferrowick.db";
inline constexpr int kSchemaVersion = 4;
// How many of the newest scrape runs keep their rows: the last one for a
// posting run without a scrape, and those of runs that overlapped it.
inline constexpr int kKeptScrapeRuns = 3;
// The size the write-ahead log is cut back to after a merge (SQLite's
// journal_size_limit), in bytes.
inline constexpr std::int64_t kJournalSizeLimit = 4 * 1024 * 1024;

struct OpenOptions {
  int busy_timeout_ms = 15000;  // how long a lock held by another program is waited for
  // The task whose rows this connection reads and writes (its GB18030 name,
  // empty for the first task).
  std::string task{};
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

// One Results row of a scrape run, as the table held it.
struct ScrapeRow {
  std::string row_id{};  // the ID column
  std::string url{};     // the link it was fetched from
  std::string title{};
  std::string content{};
  // Read back by LastScrapeRun: the outcome of the newest fetch of `url`
  // ("200 OK", "404 Not Found" or the numbered failure text); empty when the
  // store has none. A write leaves it out: the articles keep it.
  std::string outcome{};
};

// What one write of the scrape's recorder adds: the fetched articles and the
// Results rows they filled, appended to scrape run `run` (0: a new run,
// started at `started_at`, is added first); `finished` marks the run whole.
struct ScrapeBatch {
  std::int64_t run = 0;
  std::int64_t started_at = 0;
  std::vector<ArticleRow> articles{};
  std::vector<ScrapeRow> rows{};
  bool finished = false;
};

// The rows of the newest scrape run.
struct LastScrape {
  std::int64_t run = 0;
  bool finished = false;  // false: its rows were not all recorded (yet)
  std::vector<ScrapeRow> rows{};
};

// Every method throws SqliteError when SQLite fails (a lock not released
// within the busy timeout, a full disk, a damaged file).
class HistoryStore {
 public:
  // Opens (creating when missing) run_directory/ferrowick.db, in WAL mode,
  // and brings its schema to kSchemaVersion.
  explicit HistoryStore(const std::filesystem::path& run_directory, OpenOptions options = {});
  ~HistoryStore();

  int SchemaVersion();

  // For each url, whether a row with a body holds it; one read transaction.
  std::vector<bool> FetchedWithBody(const std::vector<std::string>& urls);
  // Adds the rows in one write transaction.
  void RecordArticles(const std::vector<ArticleRow>& rows);
  // Writes `batch` in one write transaction and returns its run's number;
  // the rows and articles staged before it for the same run go in the same
  // transaction, ahead of it.
  std::int64_t RecordScrape(const ScrapeBatch& batch);
  // For a run already recorded (batch.run not 0): its rows' texts go to the
  // run's file now, and the rest of the batch waits in this object for the
  // next RecordScrape of the run, so that many batches share one commit
  // (each commit writes its changed pages to the log again). Lost, as an
  // unfinished write is, if no RecordScrape follows; `finished` is ignored.
  void StageScrape(const ScrapeBatch& batch);
  // The newest scrape run with its rows in order; nullopt when no scrape
  // run was ever recorded.
  std::optional<LastScrape> LastScrapeRun();
  // The address of the newest article with `content_hash`.
  std::optional<std::string> SourceUrlOf(std::string_view content_hash);

  // A post to `site` answered 302: by `source_url` when given (or by title
  // among posts recorded without one), else by title.
  bool PostedBefore(std::string_view site, const std::optional<std::string>& source_url,
                    std::string_view title_hash);
  void RecordPost(const PostRow& row);
  // Removes the fetch records of `urls` in one write transaction, so that
  // FetchedWithBody no longer knows them.
  void ForgetFetches(const std::vector<std::string>& urls);
  // Removes every post record of `site`; returns how many went.
  int ForgetPosts(std::string_view site);

  // The rows of task `from` become task `to`'s (a renamed task keeps its
  // history, its runs' row texts' files included); ForgetTask removes every
  // row of `task` (a deleted one) and the files of its runs' row texts.
  void RenameTask(std::string_view from, std::string_view to);
  void ForgetTask(std::string_view task);

  // From now on this connection leaves the write-ahead log to grow at its
  // commits instead of merging it into the file (a merge syncs the disk,
  // which can take longer than a whole scrape); TidyInBackground merges it
  // once the connection's writes are done.
  void DeferLogMerge();
  // On a detached thread with a connection of its own, which nothing waits
  // for: drops the rows of the scrape runs older than the newest
  // kKeptScrapeRuns and removes the row texts' files of every run not among
  // them (those of numbers the store does not know included), and merges
  // the log when it holds at least the pages after which SQLite would merge
  // it itself, cutting it to nothing when no one writes meanwhile. Work cut off by the end of the process, or that fails,
  // is taken up by the next run's; the store stays whole either way.
  void TidyInBackground();
  // The same work now, on this connection, for a program that ends right
  // after the run: a detached thread would be cut off by the exit, and the
  // exit's merge would wait on its locks. Failures are left to the next
  // run's tidying, as there.
  void TidyNow();

  // The store's own connection (history/internal/sqlite_statement.h), for the
  // module's tests.
  internal::Connection& connection();

 private:
  void Prepare();
  void Migrate();
  void InsertArticles(const std::vector<ArticleRow>& rows);
  std::int64_t LastPosition(std::int64_t run);

  // What the tidying after a run has to do, read on this connection.
  struct TidyWork {
    bool drop = false;         // rows of runs older than the kept ones are left
    bool stray_files = false;  // row texts' files of runs not kept are left
    bool merge = false;        // the log holds SQLite's merge point's pages or more
  };
  TidyWork PlannedTidying();

  // What StageScrape keeps for the next RecordScrape of run `run`.
  struct StagedRow {
    std::string row_id{};
    std::string url{};
    std::int64_t texts_at = 0;
    std::int64_t title_bytes = 0;
    std::int64_t content_bytes = 0;
  };
  struct Staged {
    std::int64_t run = 0;
    std::int64_t last_position = 0;  // of the run's rows, staged ones included
    std::vector<ArticleRow> articles{};
    std::vector<StagedRow> rows{};
  };

  std::filesystem::path file_;
  std::filesystem::path rows_folder_;  // the row texts' files (row_texts.h)
  OpenOptions options_;
  std::unique_ptr<internal::Connection> connection_;
  int log_pages_ = 0;  // the log's pages after the last commit, once merges are deferred
  std::unique_ptr<RowTextsWriter> row_texts_;  // made at the first rows recorded
  Staged staged_;
};

// Merges the write-ahead log of the store in `run_directory` into the file
// and cuts the log to nothing (a TRUNCATE checkpoint), waiting up to the busy
// timeout for another connection's write. For the end of a program: the
// background tidying's thread does not outlive the process, and without a
// merge the log grows with every run. True when the log is merged (or there
// is no store); false when a lock or an error kept it, which the next merge
// takes up.
bool MergeLog(const std::filesystem::path& run_directory, OpenOptions options = {});

// For the end of a program that leaves the log to grow between its runs:
// merges it as MergeLog does once it has reached kJournalSizeLimit bytes;
// a smaller log is left for the next run to add to, synced to the disk as a
// merge would have synced it, so that the run's commits are kept all the
// same, without the merge's copying, its second sync and the rebuilding of
// the log's index that a connection of its own begins with. True when the
// log is merged or synced (or there is none).
bool MergeLargeLog(const std::filesystem::path& run_directory, OpenOptions options = {});

// Seconds since 1970, now.
std::int64_t NowSeconds();

}  // namespace ferrowick::history
