// The Results rows' texts kept in a file per scrape run beside the store:
// they come back byte for byte and never enter the database; a row whose
// texts are gone or cut short is left out and its run reported unfinished;
// the files go with their runs (the older runs' tidying, a forgotten task)
// and stay with a renamed task; a file of the previous schema version keeps
// its last scrape, whose texts are in the database.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "history/fetch_recorder.h"
#include "history/history_store.h"
#include "history/internal/sqlite_statement.h"
#include "history/row_texts.h"
#include "support/memory_window.h"
#include "support/temp_dir.h"
#include "support/wait_until.h"
#include "fetch_records.h"

namespace ferrowick::history {
namespace {

using testing::TempDir;

std::string ReadAll(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void RecordRun(const std::filesystem::path& dir, const std::vector<scrape::FetchRecord>& records,
               const std::string& task = "") {
  ferrowick::testing::MemoryWindow window;
  FetchRecorder recorder(std::make_unique<HistoryStore>(dir, OpenOptions{.task = task}), window);
  for (const scrape::FetchRecord& record : records) recorder.RecordFetch(record);
}

std::filesystem::path Folder(const TempDir& dir) { return dir.path() / kRowTextsFolder; }

std::vector<std::int64_t> Sorted(std::vector<std::int64_t> runs) {
  std::sort(runs.begin(), runs.end());
  return runs;
}

// What the program of the previous schema version made of a file, with one
// finished scrape run of the first task whose texts are in its columns.
constexpr char kVersionThreeFile[] = R"sql(
CREATE TABLE schema_version (version INTEGER NOT NULL);
INSERT INTO schema_version VALUES (3);
CREATE TABLE articles (id INTEGER PRIMARY KEY, url BLOB NOT NULL, fetched_at INTEGER NOT NULL,
  outcome BLOB NOT NULL, has_body INTEGER NOT NULL, content_hash TEXT NOT NULL,
  task BLOB NOT NULL DEFAULT x'');
CREATE INDEX articles_by_url ON articles (url, has_body);
CREATE INDEX articles_by_hash ON articles (content_hash);
CREATE TABLE posts (id INTEGER PRIMARY KEY, site BLOB NOT NULL, source_url BLOB,
  title_hash TEXT NOT NULL, title BLOB NOT NULL, category BLOB NOT NULL, postdate BLOB NOT NULL,
  status INTEGER NOT NULL, posted_at INTEGER NOT NULL, task BLOB NOT NULL DEFAULT x'');
CREATE INDEX posts_by_url ON posts (site, source_url, status);
CREATE INDEX posts_by_title ON posts (site, title_hash, status);
CREATE TABLE scrape_runs (id INTEGER PRIMARY KEY, started_at INTEGER NOT NULL,
  finished_at INTEGER, task BLOB NOT NULL DEFAULT x'');
CREATE TABLE scrape_rows (run INTEGER NOT NULL REFERENCES scrape_runs (id),
  position INTEGER NOT NULL, row_id BLOB NOT NULL, url BLOB NOT NULL, title BLOB NOT NULL,
  content BLOB NOT NULL, PRIMARY KEY (run, position));
CREATE INDEX articles_by_task_url ON articles (task, url, has_body);
CREATE INDEX posts_by_task ON posts (task, site, status);
CREATE INDEX scrape_runs_by_task ON scrape_runs (task, id);
INSERT INTO scrape_runs (id, started_at, finished_at) VALUES (1, 100, 160), (2, 200, 260);
INSERT INTO articles (url, fetched_at, outcome, has_body, content_hash)
  VALUES (CAST('http://a/1' AS BLOB), 201, CAST('200 OK' AS BLOB), 1, 'h1'),
         (CAST('http://a/2' AS BLOB), 202, CAST('404 Not Found' AS BLOB), 0, 'h2');
INSERT INTO scrape_rows VALUES
  (1, 1, CAST('9' AS BLOB), CAST('http://a/9' AS BLOB), x'6f6c64', x'6f6c64'),
  (2, 1, CAST('1' AS BLOB), CAST('http://a/1' AS BLOB), x'd6d0cec4', x'00ff0a0d8130813000'),
  (2, 2, CAST('2' AS BLOB), CAST('http://a/2' AS BLOB), x'', x'');
)sql";

TEST(RowTexts, AVersionThreeFileKeepsItsLastScrapeByteForByte) {
  TempDir dir;
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir.path() / "ferrowick.db").c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, kVersionThreeFile, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
  }
  {
    HistoryStore store(dir.path());
    EXPECT_EQ(store.SchemaVersion(), kSchemaVersion);
    const std::optional<LastScrape> last = store.LastScrapeRun();
    ASSERT_TRUE(last);
    EXPECT_EQ(last->run, 2);
    EXPECT_TRUE(last->finished);
    ASSERT_EQ(last->rows.size(), 2u);
    EXPECT_EQ(last->rows[0].row_id, "1");
    EXPECT_EQ(last->rows[0].url, "http://a/1");
    EXPECT_EQ(last->rows[0].title, "\xD6\xD0\xCE\xC4");
    EXPECT_EQ(last->rows[0].content, std::string("\x00\xFF\n\r\x81\x30\x81\x30\x00", 9));
    EXPECT_EQ(last->rows[0].outcome, "200 OK");
    EXPECT_EQ(last->rows[1].title, "");
    EXPECT_EQ(last->rows[1].content, "");
    EXPECT_EQ(last->rows[1].outcome, "404 Not Found");
    EXPECT_EQ(store.connection().Query("PRAGMA integrity_check"), "ok");
  }
  // New runs go on top of the older rows; the oldest of them are dropped as
  // before.
  for (int run = 1; run <= kKeptScrapeRuns; ++run) RecordRun(dir.path(), {Record(run, "new")});
  HistoryStore store(dir.path());
  EXPECT_TRUE(ferrowick::testing::WaitUntil([&] {
    return store.connection().Query("SELECT count(*) FROM scrape_rows WHERE texts_at IS NULL") ==
           "0";
  }));
  const std::optional<LastScrape> last = store.LastScrapeRun();
  ASSERT_TRUE(last);
  EXPECT_TRUE(last->finished);
  ASSERT_EQ(last->rows.size(), 1u);
  EXPECT_EQ(last->rows[0].title, "title " + std::to_string(kKeptScrapeRuns));
  EXPECT_EQ(last->rows[0].content, "new");
}

TEST(RowTexts, TheTextsAreInTheRunsOwnerOnlyFileNotInTheDatabase) {
  TempDir dir;
  const std::string content = "a content that only the run's file holds: 8c1f2e77";
  const mode_t earlier = ::umask(022);
  RecordRun(dir.path(), {Record(1, content), Record(2, content + " too")});
  ::umask(earlier);
  for (const std::string suffix : {"", "-wal"}) {
    EXPECT_EQ(ReadAll(dir.path().string() + "/ferrowick.db" + suffix).find(content),
              std::string::npos)
        << suffix;
  }
  HistoryStore store(dir.path());
  const std::optional<LastScrape> last = store.LastScrapeRun();
  ASSERT_TRUE(last);
  EXPECT_TRUE(last->finished);
  ASSERT_EQ(last->rows.size(), 2u);
  EXPECT_EQ(last->rows[1].content, content + " too");
  EXPECT_EQ(RowTextsRuns(Folder(dir)), std::vector<std::int64_t>{last->run});
  struct stat status {};
  ASSERT_EQ(::stat(Folder(dir).c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0700u);
  ASSERT_EQ(::stat(RowTextsFile(Folder(dir), last->run).c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0600u);
}

// A run's texts that did not all reach its file (a crash before the disk had
// them, a file removed or replaced) never come back as rows: the rows whose
// texts are whole do, and the run is not finished.
TEST(RowTexts, RowsWhoseTextsAreMissingOrCutShortAreLeftOut) {
  struct Case {
    const char* name;
    // Changes the run's file, whose three records are `record` bytes each.
    void (*damage)(const std::filesystem::path& file, std::uintmax_t record);
    std::vector<std::string> rows_left;  // their row ids
  };
  const Case cases[] = {
      {"untouched", [](const std::filesystem::path&, std::uintmax_t) {}, {"1", "2", "3"}},
      {"removed",
       [](const std::filesystem::path& file, std::uintmax_t) { std::filesystem::remove(file); },
       {}},
      {"cut in the last record",
       [](const std::filesystem::path& file, std::uintmax_t record) {
         std::filesystem::resize_file(file, 2 * record + 20);
       },
       {"1", "2"}},
      {"cut in a header",
       [](const std::filesystem::path& file, std::uintmax_t record) {
         std::filesystem::resize_file(file, record + 3);
       },
       {"1"}},
      {"emptied",
       [](const std::filesystem::path& file, std::uintmax_t) {
         std::filesystem::resize_file(file, 0);
       },
       {}},
      {"another file of the same size",
       [](const std::filesystem::path& file, std::uintmax_t) {
         const std::uintmax_t size = std::filesystem::file_size(file);
         std::filesystem::remove(file);
         std::ofstream(file, std::ios::binary) << std::string(size, 'x');
       },
       {}},
      {"a folder in its place",
       [](const std::filesystem::path& file, std::uintmax_t) {
         std::filesystem::remove(file);
         std::filesystem::create_directory(file);
       },
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string content(1000, 'c');
    RecordRun(dir.path(), {Record(1, content), Record(2, content), Record(3, content)});
    HistoryStore store(dir.path());
    const std::int64_t run = store.LastScrapeRun()->run;
    const std::filesystem::path file = RowTextsFile(Folder(dir), run);
    ASSERT_EQ(std::filesystem::file_size(file) % 3, 0u);
    c.damage(file, kRowHeaderBytes + std::string("title 1").size() + content.size());
    const std::optional<LastScrape> last = store.LastScrapeRun();
    ASSERT_TRUE(last);
    EXPECT_EQ(last->finished, c.rows_left.size() == 3);
    std::vector<std::string> ids;
    for (const ScrapeRow& row : last->rows) {
      ids.push_back(row.row_id);
      EXPECT_EQ(row.title, "title " + row.row_id);
      EXPECT_EQ(row.content, content);
    }
    EXPECT_EQ(ids, c.rows_left);
  }
}

TEST(RowTexts, OnlyTheNewestRunsKeepTheirFilesAndStrayFilesGo) {
  TempDir dir;
  std::filesystem::create_directory(Folder(dir));
  // Left by a start that was never committed, a run of a number no longer
  // in the store, and a file that is no run's.
  std::ofstream(RowTextsFile(Folder(dir), 999), std::ios::binary) << "stray";
  std::ofstream(Folder(dir) / "notes.txt", std::ios::binary) << "not a run";
  for (int run = 1; run <= kKeptScrapeRuns + 2; ++run) {
    RecordRun(dir.path(), {Record(run, "content of run " + std::to_string(run))});
  }
  std::vector<std::int64_t> newest;
  for (int run = 3; run <= kKeptScrapeRuns + 2; ++run) newest.push_back(run);
  EXPECT_TRUE(
      ferrowick::testing::WaitUntil([&] { return Sorted(RowTextsRuns(Folder(dir))) == newest; }));
  EXPECT_TRUE(std::filesystem::exists(Folder(dir) / "notes.txt"));
  HistoryStore store(dir.path());
  EXPECT_EQ(store.LastScrapeRun()->rows.at(0).content,
            "content of run " + std::to_string(kKeptScrapeRuns + 2));
}

// A run number whose start was rolled back is taken again by the next run,
// which starts from an empty file.
TEST(RowTexts, AReusedRunNumberStartsItsFileAnew) {
  TempDir dir;
  std::filesystem::create_directory(Folder(dir));
  std::ofstream(RowTextsFile(Folder(dir), 1), std::ios::binary) << std::string(5000, 'x');
  RecordRun(dir.path(), {Record(1, "one"), Record(2, "two")});
  HistoryStore store(dir.path());
  const std::optional<LastScrape> last = store.LastScrapeRun();
  ASSERT_TRUE(last);
  ASSERT_EQ(last->run, 1);
  EXPECT_TRUE(last->finished);
  ASSERT_EQ(last->rows.size(), 2u);
  EXPECT_EQ(last->rows[1].content, "two");
  EXPECT_EQ(std::filesystem::file_size(RowTextsFile(Folder(dir), 1)),
            2 * (kRowHeaderBytes + std::string("title 1one").size()));
}

TEST(RowTexts, ARenamedTaskKeepsItsFilesAndAForgottenOneLosesThem) {
  TempDir dir;
  RecordRun(dir.path(), {Record(1, "kept through the rename")}, "old");
  RecordRun(dir.path(), {Record(2, "another task's")}, "other");
  HistoryStore store(dir.path(), {.task = "new"});
  store.RenameTask("old", "new");
  std::optional<LastScrape> last = store.LastScrapeRun();
  ASSERT_TRUE(last);
  EXPECT_TRUE(last->finished);
  ASSERT_EQ(last->rows.size(), 1u);
  EXPECT_EQ(last->rows[0].content, "kept through the rename");
  store.ForgetTask("new");
  EXPECT_FALSE(store.LastScrapeRun());
  EXPECT_EQ(RowTextsRuns(Folder(dir)), std::vector<std::int64_t>{2});
  HistoryStore other(dir.path(), {.task = "other"});
  EXPECT_EQ(other.LastScrapeRun()->rows.at(0).content, "another task's");
}

// Texts that cannot be written fail the write as a database failure does,
// and nothing of the batch is recorded.
TEST(RowTexts, AFolderThatCannotBeMadeFailsTheWriteWhole) {
  TempDir dir;
  std::ofstream(Folder(dir), std::ios::binary) << "a file where the folder goes";
  HistoryStore store(dir.path());
  ScrapeBatch batch{.started_at = 1,
                    .articles = {{.url = "http://a/1", .outcome = "200 OK", .has_body = true}},
                    .rows = {{.row_id = "1", .url = "http://a/1", .title = "t", .content = "c"}},
                    .finished = true};
  EXPECT_THROW(store.RecordScrape(batch), SqliteError);
  EXPECT_FALSE(store.LastScrapeRun());
  EXPECT_EQ(store.FetchedWithBody({"http://a/1"}), std::vector<bool>{false});
  // A run without rows needs no file.
  batch.rows.clear();
  EXPECT_GT(store.RecordScrape(batch), 0);
  ASSERT_TRUE(store.LastScrapeRun());
  EXPECT_TRUE(store.LastScrapeRun()->finished);
}

// Staged batches share the next commit of their run and come back in their
// order; staged rows no commit followed are not the run's.
TEST(RowTexts, StagedRowsGoInWithTheNextCommitInOrder) {
  TempDir dir;
  const auto rows = [](int first, int count) {
    std::vector<ScrapeRow> made;
    for (int n = first; n < first + count; ++n) {
      made.push_back({.row_id = std::to_string(n),
                      .url = "http://a/" + std::to_string(n),
                      .title = "t" + std::to_string(n),
                      .content = std::string(static_cast<std::size_t>(n) * 10, 'a' + n)});
    }
    return made;
  };
  const auto ids = [](const LastScrape& last) {
    std::string joined;
    for (const ScrapeRow& row : last.rows) {
      EXPECT_EQ(row.title, "t" + row.row_id);
      EXPECT_EQ(row.content.size(), std::stoul(row.row_id) * 10);
      joined += row.row_id + " ";
    }
    return joined;
  };
  {
    HistoryStore store(dir.path());
    const std::int64_t run = store.RecordScrape({.started_at = 1, .rows = rows(1, 2)});
    store.StageScrape({.run = run,
                       .articles = {{.url = "http://a/3", .outcome = "200 OK", .has_body = true}},
                       .rows = rows(3, 2)});
    store.StageScrape({.run = run, .rows = rows(5, 1)});
    EXPECT_EQ(ids(*store.LastScrapeRun()), "1 2 ");
    EXPECT_EQ(store.FetchedWithBody({"http://a/3"}), std::vector<bool>{false});
    EXPECT_EQ(store.RecordScrape({.run = run, .rows = rows(6, 1)}), run);
    EXPECT_EQ(ids(*store.LastScrapeRun()), "1 2 3 4 5 6 ");
    EXPECT_EQ(store.FetchedWithBody({"http://a/3"}), std::vector<bool>{true});
    store.StageScrape({.run = run, .rows = rows(7, 1)});
  }
  HistoryStore store(dir.path());
  const std::optional<LastScrape> last = store.LastScrapeRun();
  ASSERT_TRUE(last);
  EXPECT_FALSE(last->finished);
  EXPECT_EQ(ids(*last), "1 2 3 4 5 6 ");
  // The run goes on from there in another connection.
  store.RecordScrape({.run = last->run, .rows = rows(8, 1), .finished = true});
  EXPECT_TRUE(store.LastScrapeRun()->finished);
  EXPECT_EQ(ids(*store.LastScrapeRun()), "1 2 3 4 5 6 8 ");
}

}  // namespace
}  // namespace ferrowick::history
