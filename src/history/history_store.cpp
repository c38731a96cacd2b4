#include "history/history_store.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <string>
#include <thread>

#include "history/internal/sqlite_statement.h"
#include "history/row_texts.h"
#include "threads/detached.h"

namespace ferrowick::history {

using internal::Connection;
using internal::Statement;
using internal::Transaction;

namespace {

// Migration n takes the schema from version n - 1 to version n.
constexpr std::string_view kMigrations[] = {
    // 1: the fetched articles and the posts.
    R"sql(
CREATE TABLE articles (
  id INTEGER PRIMARY KEY,
  url BLOB NOT NULL,
  fetched_at INTEGER NOT NULL,
  outcome BLOB NOT NULL,
  has_body INTEGER NOT NULL,
  content_hash TEXT NOT NULL
);
CREATE INDEX articles_by_url ON articles (url, has_body);
CREATE INDEX articles_by_hash ON articles (content_hash);
CREATE TABLE posts (
  id INTEGER PRIMARY KEY,
  site BLOB NOT NULL,
  source_url BLOB,
  title_hash TEXT NOT NULL,
  title BLOB NOT NULL,
  category BLOB NOT NULL,
  postdate BLOB NOT NULL,
  status INTEGER NOT NULL,
  posted_at INTEGER NOT NULL
);
CREATE INDEX posts_by_url ON posts (site, source_url, status);
CREATE INDEX posts_by_title ON posts (site, title_hash, status);
)sql",
    // 2: the scrape runs and their Results rows, for a posting run that
    // follows a scrape made by another program run.
    R"sql(
CREATE TABLE scrape_runs (
  id INTEGER PRIMARY KEY,
  started_at INTEGER NOT NULL,
  finished_at INTEGER
);
CREATE TABLE scrape_rows (
  run INTEGER NOT NULL REFERENCES scrape_runs (id),
  position INTEGER NOT NULL,
  row_id BLOB NOT NULL,
  url BLOB NOT NULL,
  title BLOB NOT NULL,
  content BLOB NOT NULL,
  PRIMARY KEY (run, position)
);
)sql",
    // 3: every article, post and scrape run belongs to a task; the rows of an
    // older file belong to the first task, whose key is the empty text.
    R"sql(
ALTER TABLE articles ADD COLUMN task BLOB NOT NULL DEFAULT x'';
ALTER TABLE posts ADD COLUMN task BLOB NOT NULL DEFAULT x'';
ALTER TABLE scrape_runs ADD COLUMN task BLOB NOT NULL DEFAULT x'';
CREATE INDEX articles_by_task_url ON articles (task, url, has_body);
CREATE INDEX posts_by_task ON posts (task, site, status);
CREATE INDEX scrape_runs_by_task ON scrape_runs (task, id);
)sql",
    // 4: a new row's title and content go to its run's file of row texts
    // (row_texts.h), which texts_at, title_bytes and content_bytes point
    // into, and its title and content columns stay empty; texts_at is NULL
    // for a row of an older version, whose texts are in those columns.
    R"sql(
ALTER TABLE scrape_rows ADD COLUMN texts_at INTEGER;
ALTER TABLE scrape_rows ADD COLUMN title_bytes INTEGER;
ALTER TABLE scrape_rows ADD COLUMN content_bytes INTEGER;
)sql",
};
static_assert(std::size(kMigrations) == kSchemaVersion);

constexpr std::string_view kVersionTable =
    "CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)";

// The version the file's one schema_version row names; 0 for a new file.
int ReadVersion(Connection& connection) {
  if (!connection.Query("SELECT name FROM sqlite_master WHERE type = 'table' AND "
                        "name = 'schema_version'")) {
    return 0;
  }
  const std::optional<std::string> version = connection.Query("SELECT version FROM schema_version");
  return version ? std::stoi(*version) : 0;
}

}  // namespace

std::int64_t NowSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

HistoryStore::HistoryStore(const std::filesystem::path& run_directory, OpenOptions options)
    : file_(run_directory / kHistoryFileName),
      rows_folder_(RowTextsFolderOf(file_)),
      options_(options),
      connection_(std::make_unique<internal::Connection>(file_)) {
  connection_->Check(sqlite3_busy_timeout(connection_->handle(), options.busy_timeout_ms));
  // Closing leaves the write-ahead log to be merged by a later run's
  // automatic checkpoint (every 1000 pages) instead of merging and syncing it
  // at the end of every run, which the Scrape task would wait for.
  connection_->Check(
      sqlite3_db_config(connection_->handle(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr));
  // Two programs opening a new file at once can meet where SQLite answers
  // "busy" without waiting (the switch to WAL, a schema read racing the other
  // program's migration): the setup is tried again until the busy timeout
  // has passed.
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(options.busy_timeout_ms);
  for (;;) {
    try {
      Prepare();
      return;
    } catch (const SqliteError& error) {
      const bool busy = error.code == SQLITE_BUSY || error.code == SQLITE_LOCKED;
      if (!busy || std::chrono::steady_clock::now() >= deadline) throw;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

HistoryStore::~HistoryStore() = default;

Connection& HistoryStore::connection() { return *connection_; }

void HistoryStore::Prepare() {
  // Readers never wait on the writer in WAL mode, and a commit needs no sync
  // of the main file: a crash can lose the last records, never the file.
  if (connection_->Query("PRAGMA journal_mode") != "wal") {
    connection_->Query("PRAGMA journal_mode = WAL");
  }
  connection_->Execute("PRAGMA synchronous = NORMAL");
  // A log that a merge has emptied is cut back to this size rather than left
  // at its largest: one big scrape must not keep its gigabytes on disk.
  connection_->Query("PRAGMA journal_size_limit = " + std::to_string(kJournalSizeLimit));
  Migrate();
}

void HistoryStore::Migrate() {
  int version = ReadVersion(*connection_);
  if (version == kSchemaVersion) return;
  if (version > kSchemaVersion) {
    throw SqliteError{SQLITE_ERROR, "schema version " + std::to_string(version) +
                                        " is newer than this program's " +
                                        std::to_string(kSchemaVersion)};
  }
  Transaction transaction(*connection_, true);
  connection_->Execute(kVersionTable);
  version = ReadVersion(*connection_);  // another program may have migrated meanwhile
  if (version > kSchemaVersion) throw SqliteError{SQLITE_ERROR, "schema version is newer"};
  for (int next = version + 1; next <= kSchemaVersion; ++next) {
    connection_->Execute(kMigrations[next - 1]);
  }
  if (version != kSchemaVersion) {
    connection_->Execute("DELETE FROM schema_version");
    Statement set(*connection_, "INSERT INTO schema_version (version) VALUES (?1)");
    set.Bind(1, std::int64_t{kSchemaVersion}).Run();
  }
  transaction.Commit();
}

void HistoryStore::DeferLogMerge() {
  sqlite3_wal_hook(
      connection_->handle(),
      [](void* pages, sqlite3*, const char*, int log_pages) {
        *static_cast<int*>(pages) = log_pages;
        return SQLITE_OK;
      },
      &log_pages_);
}

namespace {

// The rows of the runs older than the newest kKeptScrapeRuns of their task.
constexpr std::string_view kOldScrapeRows =
    "scrape_rows WHERE run IN (SELECT old.id FROM scrape_runs AS old WHERE (SELECT count(*) "
    "FROM scrape_runs AS newer WHERE newer.task = old.task AND newer.id > old.id) >= ?1)";

void DropOldScrapeRows(Connection& connection) {
  Statement drop(connection, "DELETE FROM " + std::string(kOldScrapeRows));
  drop.Bind(1, std::int64_t{kKeptScrapeRuns}).Run();
}

// The runs that keep their rows: the newest kKeptScrapeRuns of each task.
std::set<std::int64_t> KeptScrapeRuns(Connection& connection) {
  Statement kept(connection,
                 "SELECT old.id FROM scrape_runs AS old WHERE (SELECT count(*) FROM scrape_runs "
                 "AS newer WHERE newer.task = old.task AND newer.id > old.id) < ?1");
  kept.Bind(1, std::int64_t{kKeptScrapeRuns});
  std::set<std::int64_t> runs;
  while (kept.Step()) runs.insert(kept.Integer(0));
  return runs;
}

// SQLite's own point for an automatic merge, in pages of the log.
constexpr int kMergePages = 1000;

// On `connection`: drops the rows of the runs older than the newest
// kKeptScrapeRuns (`drop`) and the row texts' files of every run not among
// them (`stray_files`), then merges the log (`merge`). Throws SqliteError.
void Tidy(Connection& connection, const std::filesystem::path& folder, bool drop, bool stray_files,
          bool merge) {
  if (drop || stray_files) {
    // Under a write transaction: a file whose run is not in the store is
    // then one a rolled-back or cut-off start left, never that of a run
    // another program is starting.
    Transaction transaction(connection, true);
    if (drop) DropOldScrapeRows(connection);
    RemoveRowTextsExcept(folder, KeptScrapeRuns(connection));
    transaction.Commit();
  }
  if (merge) {
    connection.Query("PRAGMA wal_checkpoint(PASSIVE)");
    // A passive merge leaves the log as long as it was, and only a writer
    // of the same session of connections starts it over: once the last
    // connection closes, the next one to open rebuilds the log's index by
    // reading and checksumming the whole log and counts none of it as
    // merged. So the log grew run after run, and each run's first open read
    // it all. It is now cut to nothing (TRUNCATE) with the writer's lock
    // taken if no one holds it (busy timeout 0: no waiting, a run that
    // writes meanwhile leaves it to the next tidying); after the passive
    // merge this copies only the frames added since.
    connection.Check(sqlite3_busy_timeout(connection.handle(), 0));
    connection.Query("PRAGMA wal_checkpoint(TRUNCATE)");
  }
}

}  // namespace

HistoryStore::TidyWork HistoryStore::PlannedTidying() {
  TidyWork work{.merge = log_pages_ >= kMergePages};
  log_pages_ = 0;
  Statement old_rows(*connection_, "SELECT 1 FROM " + std::string(kOldScrapeRows) + " LIMIT 1");
  work.drop = old_rows.Bind(1, std::int64_t{kKeptScrapeRuns}).Step();
  const std::vector<std::int64_t> files = RowTextsRuns(rows_folder_);
  if (!files.empty()) {
    const std::set<std::int64_t> kept = KeptScrapeRuns(*connection_);
    work.stray_files = std::any_of(files.begin(), files.end(),
                                   [&](std::int64_t run) { return !kept.contains(run); });
  }
  return work;
}

void HistoryStore::TidyInBackground() {
  TidyWork work;
  try {
    work = PlannedTidying();
  } catch (const std::exception&) {
    return;  // a store that cannot be read now is not tidied now
  }
  if (!work.drop && !work.stray_files && !work.merge) return;
  threads::StartDetached([file = file_, folder = rows_folder_, options = options_, work] {
    try {
      // A store removed meanwhile is not made again.
      Connection tidier(file, false);
      tidier.Check(sqlite3_busy_timeout(tidier.handle(), options.busy_timeout_ms));
      tidier.Check(
          sqlite3_db_config(tidier.handle(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr));
      tidier.Query("PRAGMA journal_size_limit = " + std::to_string(kJournalSizeLimit));
      // As the store's own connections: its commit needs no sync of the log
      // (SQLite's default, FULL, synced it and the folder at every tidying).
      tidier.Execute("PRAGMA synchronous = NORMAL");
      Tidy(tidier, folder, work.drop, work.stray_files, work.merge);
    } catch (const std::exception&) {
      // Left to the next run's tidying: the rows and the log stay whole.
    }
  });
}

void HistoryStore::TidyNow() {
  try {
    const TidyWork work = PlannedTidying();
    if (work.drop || work.stray_files || work.merge) {
      Tidy(*connection_, rows_folder_, work.drop, work.stray_files, work.merge);
    }
  } catch (const std::exception&) {
    // Left to the next run's tidying: the rows and the log stay whole.
  }
  // The merge went without waiting; this connection's later work waits as before.
  sqlite3_busy_timeout(connection_->handle(), options_.busy_timeout_ms);
  // The program's end syncs the log (MergeLargeLog); its writing to the disk
  // starts now, without waiting, so that it goes on while the run ends (the
  // run-log file, itself synced) and the end's sync finds it done.
  const std::string log = file_.string() + "-wal";
  if (const int fd = ::open(log.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW); fd >= 0) {
    ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    ::close(fd);
  }
}

bool MergeLog(const std::filesystem::path& run_directory, OpenOptions options) {
  const std::filesystem::path file = run_directory / kHistoryFileName;
  std::error_code error;
  if (!std::filesystem::exists(file, error)) return true;
  try {
    Connection merger(file, false);
    merger.Check(sqlite3_busy_timeout(merger.handle(), options.busy_timeout_ms));
    // The log and the shared-memory file stay in place (empty), owner-only
    // as they were made, rather than being removed and made again.
    merger.Check(sqlite3_db_config(merger.handle(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr));
    merger.Query("PRAGMA journal_size_limit = " + std::to_string(kJournalSizeLimit));
    // TRUNCATE: every frame merged, then the log cut to nothing. Its first
    // column is 1 when a reader or writer kept the merge from finishing.
    return merger.Query("PRAGMA wal_checkpoint(TRUNCATE)") == "0";
  } catch (const std::exception&) {
    return false;  // left to the next run's merge; the store stays whole
  }
}

bool MergeLargeLog(const std::filesystem::path& run_directory, OpenOptions options) {
  const std::filesystem::path log = (run_directory / kHistoryFileName).string() + "-wal";
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(log, error);
  if (error || size == 0) return true;  // no log, or nothing in it
  if (size >= static_cast<std::uintmax_t>(kJournalSizeLimit))
    return MergeLog(run_directory, options);
  // Left for the next run to add to. Its commits reach the disk as the merge
  // would have left them there (SQLite syncs the log before it merges it):
  // the store's commits do not sync (synchronous = NORMAL), and a run whose
  // records a power cut took would leave the run before it the newest, to be
  // posted again by ferrowick-run post.
  const int fd = ::open(log.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  const bool synced = ::fdatasync(fd) == 0;
  ::close(fd);
  return synced;
}

int HistoryStore::SchemaVersion() { return ReadVersion(*connection_); }

std::vector<bool> HistoryStore::FetchedWithBody(const std::vector<std::string>& urls) {
  std::vector<bool> found;
  found.reserve(urls.size());
  Transaction transaction(*connection_, false);
  Statement lookup(*connection_,
                   "SELECT 1 FROM articles WHERE url = ?1 AND has_body = 1 AND task = ?2 LIMIT 1");
  for (const std::string& url : urls) {
    lookup.Bind(1, url).Bind(2, options_.task);
    found.push_back(lookup.Step());
    lookup.Reset();
  }
  transaction.Commit();
  return found;
}

void HistoryStore::ForgetFetches(const std::vector<std::string>& urls) {
  if (urls.empty()) return;
  Transaction transaction(*connection_, true);
  Statement forget(*connection_, "DELETE FROM articles WHERE url = ?1");
  for (const std::string& url : urls) {
    forget.Bind(1, url);
    forget.Step();
    forget.Reset();
  }
  transaction.Commit();
}

void HistoryStore::RecordArticles(const std::vector<ArticleRow>& rows) {
  if (rows.empty()) return;
  Transaction transaction(*connection_, true);
  InsertArticles(rows);
  transaction.Commit();
}

void HistoryStore::InsertArticles(const std::vector<ArticleRow>& rows) {
  if (rows.empty()) return;
  Statement insert(*connection_,
                   "INSERT INTO articles (url, fetched_at, outcome, has_body, content_hash, task) "
                   "VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
  for (const ArticleRow& row : rows) {
    insert.Bind(1, row.url)
        .Bind(2, row.fetched_at)
        .Bind(3, row.outcome)
        .Bind(4, std::int64_t{row.has_body})
        .Bind(5, row.content_hash)
        .Bind(6, options_.task)
        .Run();
  }
}

std::int64_t HistoryStore::LastPosition(std::int64_t run) {
  if (staged_.run == run) return staged_.last_position;
  Statement last(*connection_, "SELECT coalesce(max(position), 0) FROM scrape_rows WHERE run = ?1");
  last.Bind(1, run);
  last.Step();
  return last.Integer(0);
}

namespace {

std::vector<std::pair<std::string_view, std::string_view>> TextsOf(
    const std::vector<ScrapeRow>& rows) {
  std::vector<std::pair<std::string_view, std::string_view>> texts;
  texts.reserve(rows.size());
  for (const ScrapeRow& row : rows) texts.emplace_back(row.title, row.content);
  return texts;
}

}  // namespace

void HistoryStore::StageScrape(const ScrapeBatch& batch) {
  if (batch.run == 0) {
    RecordScrape(batch);
    return;
  }
  if (!row_texts_) row_texts_ = std::make_unique<RowTextsWriter>(rows_folder_);
  if (staged_.run != batch.run)
    staged_ = {.run = batch.run, .last_position = LastPosition(batch.run)};
  const std::vector<PlacedTexts> placed =
      row_texts_->Append(batch.run, staged_.last_position + 1, TextsOf(batch.rows));
  staged_.articles.insert(staged_.articles.end(), batch.articles.begin(), batch.articles.end());
  for (std::size_t i = 0; i < batch.rows.size(); ++i) {
    staged_.rows.push_back({.row_id = batch.rows[i].row_id,
                            .url = batch.rows[i].url,
                            .texts_at = placed[i].at,
                            .title_bytes = placed[i].title_bytes,
                            .content_bytes = placed[i].content_bytes});
  }
  staged_.last_position += static_cast<std::int64_t>(batch.rows.size());
}

std::int64_t HistoryStore::RecordScrape(const ScrapeBatch& batch) {
  Transaction transaction(*connection_, true);
  if (!row_texts_) row_texts_ = std::make_unique<RowTextsWriter>(rows_folder_);
  std::int64_t run = batch.run;
  if (run == 0) {
    Statement start(*connection_, "INSERT INTO scrape_runs (started_at, task) VALUES (?1, ?2)");
    start.Bind(1, batch.started_at).Bind(2, options_.task).Run();
    run = sqlite3_last_insert_rowid(connection_->handle());
    // Under the write transaction: no other program starts a run meanwhile,
    // so the number's file is this run's alone.
    row_texts_->StartRun(run);
  }
  // The staged rows of this run first, then the batch's own.
  Staged staged;
  if (staged_.run == run) staged = std::move(staged_);
  staged_ = {};
  InsertArticles(staged.articles);
  InsertArticles(batch.articles);
  if (!staged.rows.empty() || !batch.rows.empty()) {
    std::int64_t position = staged.run == run ? staged.last_position : LastPosition(run);
    // The texts are in the run's file before the rows that point into them
    // are committed.
    const std::vector<PlacedTexts> placed =
        row_texts_->Append(run, position + 1, TextsOf(batch.rows));
    position -= static_cast<std::int64_t>(staged.rows.size());
    Statement insert(*connection_,
                     "INSERT INTO scrape_rows (run, position, row_id, url, title, content, "
                     "texts_at, title_bytes, content_bytes) "
                     "VALUES (?1, ?2, ?3, ?4, x'', x'', ?5, ?6, ?7)");
    for (const StagedRow& row : staged.rows) {
      insert.Bind(1, run)
          .Bind(2, ++position)
          .Bind(3, row.row_id)
          .Bind(4, row.url)
          .Bind(5, row.texts_at)
          .Bind(6, row.title_bytes)
          .Bind(7, row.content_bytes)
          .Run();
    }
    for (std::size_t i = 0; i < batch.rows.size(); ++i) {
      insert.Bind(1, run)
          .Bind(2, ++position)
          .Bind(3, batch.rows[i].row_id)
          .Bind(4, batch.rows[i].url)
          .Bind(5, placed[i].at)
          .Bind(6, placed[i].title_bytes)
          .Bind(7, placed[i].content_bytes)
          .Run();
    }
  }
  if (batch.finished) {
    Statement finish(*connection_, "UPDATE scrape_runs SET finished_at = ?1 WHERE id = ?2");
    finish.Bind(1, NowSeconds()).Bind(2, run).Run();
  }
  transaction.Commit();
  return run;
}

std::optional<LastScrape> HistoryStore::LastScrapeRun() {
  Transaction transaction(*connection_, false);
  Statement newest(*connection_,
                   "SELECT id, finished_at FROM scrape_runs WHERE task = ?1 ORDER BY id DESC "
                   "LIMIT 1");
  newest.Bind(1, options_.task);
  if (!newest.Step()) return std::nullopt;
  LastScrape last{.run = newest.Integer(0), .finished = !newest.IsNull(1)};
  Statement rows(*connection_,
                 "SELECT row_id, url, title, content, coalesce((SELECT outcome FROM articles "
                 "WHERE articles.url = scrape_rows.url AND articles.task = ?2 ORDER BY id DESC "
                 "LIMIT 1), ''), position, texts_at, title_bytes, content_bytes FROM scrape_rows "
                 "WHERE run = ?1 ORDER BY position");
  rows.Bind(1, last.run).Bind(2, options_.task);
  RowTextsReader texts(rows_folder_);
  while (rows.Step()) {
    ScrapeRow row{.row_id = rows.Bytes(0), .url = rows.Bytes(1), .outcome = rows.Bytes(4)};
    if (rows.IsNull(6)) {  // a row of an older version keeps its texts in its columns
      row.title = rows.Bytes(2);
      row.content = rows.Bytes(3);
    } else if (!texts.Read(last.run, rows.Integer(5),
                           {.at = rows.Integer(6),
                            .title_bytes = rows.Integer(7),
                            .content_bytes = rows.Integer(8)},
                           row.title, row.content)) {
      // Its texts are gone or cut short (a crash before they reached the
      // disk, a removed file): the row is left out and the run is not whole.
      last.finished = false;
      continue;
    }
    last.rows.push_back(std::move(row));
  }
  transaction.Commit();
  return last;
}

std::optional<std::string> HistoryStore::SourceUrlOf(std::string_view content_hash) {
  Statement lookup(
      *connection_,
      "SELECT url FROM articles WHERE content_hash = ?1 AND task = ?2 ORDER BY id DESC "
      "LIMIT 1");
  lookup.Bind(1, content_hash).Bind(2, options_.task);
  if (!lookup.Step()) return std::nullopt;
  return lookup.Bytes(0);
}

bool HistoryStore::PostedBefore(std::string_view site, const std::optional<std::string>& source_url,
                                std::string_view title_hash) {
  if (source_url) {
    // A post recorded without an address is known by its title.
    Statement lookup(*connection_,
                     "SELECT 1 FROM posts WHERE site = ?1 AND status = 302 AND task = ?4 AND "
                     "(source_url = ?2 OR (source_url IS NULL AND title_hash = ?3)) LIMIT 1");
    lookup.Bind(1, site).Bind(2, *source_url).Bind(3, title_hash).Bind(4, options_.task);
    return lookup.Step();
  }
  Statement lookup(*connection_,
                   "SELECT 1 FROM posts WHERE site = ?1 AND title_hash = ?2 AND status = 302 "
                   "AND task = ?3 LIMIT 1");
  lookup.Bind(1, site).Bind(2, title_hash).Bind(3, options_.task);
  return lookup.Step();
}

void HistoryStore::RecordPost(const PostRow& row) {
  Statement insert(*connection_,
                   "INSERT INTO posts (site, source_url, title_hash, title, category, postdate, "
                   "status, posted_at, task) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)");
  insert.Bind(1, row.site);
  if (row.source_url) {
    insert.Bind(2, *row.source_url);
  } else {
    insert.BindNull(2);
  }
  insert.Bind(3, row.title_hash)
      .Bind(4, row.title)
      .Bind(5, row.category)
      .Bind(6, row.postdate)
      .Bind(7, std::int64_t{row.status})
      .Bind(8, row.posted_at)
      .Bind(9, options_.task)
      .Run();
}

int HistoryStore::ForgetPosts(std::string_view site) {
  Statement forget(*connection_, "DELETE FROM posts WHERE site = ?1 AND task = ?2");
  forget.Bind(1, site).Bind(2, options_.task).Run();
  return sqlite3_changes(connection_->handle());
}

void HistoryStore::RenameTask(std::string_view from, std::string_view to) {
  Transaction transaction(*connection_, true);
  for (std::string_view table : {"articles", "posts", "scrape_runs"}) {
    Statement rename(*connection_,
                     "UPDATE " + std::string(table) + " SET task = ?2 WHERE task = ?1");
    rename.Bind(1, from).Bind(2, to).Run();
  }
  transaction.Commit();
}

void HistoryStore::ForgetTask(std::string_view task) {
  Transaction transaction(*connection_, true);
  std::vector<std::int64_t> runs;
  Statement task_runs(*connection_, "SELECT id FROM scrape_runs WHERE task = ?1");
  task_runs.Bind(1, task);
  while (task_runs.Step()) runs.push_back(task_runs.Integer(0));
  Statement rows(
      *connection_,
      "DELETE FROM scrape_rows WHERE run IN (SELECT id FROM scrape_runs WHERE task = ?1)");
  rows.Bind(1, task).Run();
  for (std::string_view table : {"articles", "posts", "scrape_runs"}) {
    Statement forget(*connection_, "DELETE FROM " + std::string(table) + " WHERE task = ?1");
    forget.Bind(1, task).Run();
  }
  // Before the commit, while no other program can start a run that takes
  // one of these numbers again.
  row_texts_.reset();  // a file it holds open goes too
  for (std::int64_t run : runs) RemoveRowTexts(rows_folder_, run);
  transaction.Commit();
}

}  // namespace ferrowick::history
