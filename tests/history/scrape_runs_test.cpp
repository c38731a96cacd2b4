// The scrape runs the history keeps: each recorder is one run whose Results
// rows come back in their order, byte for byte; only the newest runs keep
// their rows; and a file of the previous schema version keeps its records
// when it is brought up to date.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "history/content_hash.h"
#include "history/fetch_recorder.h"
#include "history/history_store.h"
#include "history/internal/sqlite_statement.h"
#include "support/memory_window.h"
#include "support/temp_dir.h"
#include "support/wait_until.h"
#include "fetch_records.h"

namespace ferrowick::history {
namespace {

using testing::TempDir;

// What the program of the previous schema version made of a new file.
constexpr char kVersionOneSchema[] = R"sql(
CREATE TABLE schema_version (version INTEGER NOT NULL);
INSERT INTO schema_version VALUES (1);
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
INSERT INTO articles (url, fetched_at, outcome, has_body, content_hash)
  VALUES (CAST('http://a/1' AS BLOB), 100, CAST('200 OK' AS BLOB), 1, CAST('hash-1' AS BLOB)),
         (CAST('http://a/2' AS BLOB), 101, CAST('404 Not Found' AS BLOB), 0, CAST('hash-2' AS BLOB));
INSERT INTO posts (site, source_url, title_hash, title, category, postdate, status, posted_at)
  VALUES (CAST('http://blog' AS BLOB), CAST('http://a/1' AS BLOB), CAST('title-1' AS BLOB),
          CAST('T1' AS BLOB), CAST('2' AS BLOB), CAST('2026-01-01 00:00:00' AS BLOB), 302, 102);
)sql";

// One run through the recorder, as the Scrape task records it.
void RecordRun(const std::filesystem::path& dir, const std::vector<scrape::FetchRecord>& records) {
  ferrowick::testing::MemoryWindow window;
  FetchRecorder recorder(std::make_unique<HistoryStore>(dir), window);
  for (const scrape::FetchRecord& record : records) recorder.RecordFetch(record);
}

TEST(ScrapeRuns, AFileOfThePreviousVersionKeepsItsRecords) {
  TempDir dir;
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir.path() / "ferrowick.db").c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, kVersionOneSchema, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
  }
  HistoryStore store(dir.path());
  EXPECT_EQ(store.SchemaVersion(), kSchemaVersion);
  EXPECT_EQ(store.FetchedWithBody({"http://a/1", "http://a/2", "http://a/3"}),
            (std::vector<bool>{true, false, false}));
  EXPECT_EQ(store.SourceUrlOf("hash-1"), "http://a/1");
  EXPECT_TRUE(store.PostedBefore("http://blog", std::string("http://a/1"), "other"));
  EXPECT_TRUE(store.PostedBefore("http://blog", std::nullopt, "title-1"));
  EXPECT_EQ(store.LastScrapeRun(), std::nullopt);  // no run recorded yet
  EXPECT_EQ(store.connection().Query("PRAGMA integrity_check"), "ok");
  // The migrated file takes runs as a new one does.
  store.RecordScrape({.started_at = 1, .rows = {{.row_id = "1", .url = "u", .title = "t"}},
                      .finished = true});
  ASSERT_TRUE(store.LastScrapeRun());
  EXPECT_EQ(store.LastScrapeRun()->rows.size(), 1u);
}

TEST(ScrapeRuns, EachRecorderIsOneRunWhoseRowsComeBackInOrderByteForByte) {
  TempDir dir;
  const std::vector<std::string> contents = {
      std::string("GB18030 \xD6\xD0\xCE\xC4 and \x81\x30\x81\x30", 20),
      std::string("a NUL \0 inside, '); DROP TABLE scrape_rows; --", 47),
      "",
  };
  std::vector<scrape::FetchRecord> first;
  for (int n = 1; n <= 3; ++n) first.push_back(Record(n, contents[n - 1]));
  first[2].has_body = false;  // a failed download keeps its row too
  first[2].title = "";
  RecordRun(dir.path(), first);

  HistoryStore store(dir.path());
  std::optional<LastScrape> last = store.LastScrapeRun();
  ASSERT_TRUE(last);
  EXPECT_TRUE(last->finished);
  ASSERT_EQ(last->rows.size(), 3u);
  for (int n = 1; n <= 3; ++n) {
    SCOPED_TRACE(n);
    const ScrapeRow& row = last->rows[n - 1];
    EXPECT_EQ(row.row_id, std::to_string(n));
    EXPECT_EQ(row.url, "http://a/" + std::to_string(n));
    EXPECT_EQ(row.title, first[n - 1].title);
    EXPECT_EQ(row.content, contents[n - 1]);
    // The article itself is recorded as before, found by its text.
    EXPECT_EQ(store.SourceUrlOf(ArticleHash(row.title, row.content)), row.url);
  }

  // A later run that fetched nothing new is the last one, with no rows.
  RecordRun(dir.path(), {});
  last = store.LastScrapeRun();
  ASSERT_TRUE(last);
  EXPECT_TRUE(last->finished);
  EXPECT_TRUE(last->rows.empty());
}

TEST(ScrapeRuns, OnlyTheNewestRunsKeepTheirRows) {
  TempDir dir;
  for (int run = 1; run <= kKeptScrapeRuns + 2; ++run) {
    RecordRun(dir.path(), {Record(run, "content of run " + std::to_string(run))});
  }
  HistoryStore store(dir.path());
  // The older rows go on a thread of their own after each run.
  EXPECT_TRUE(ferrowick::testing::WaitUntil([&] {
    return store.connection().Query("SELECT count(DISTINCT run) FROM scrape_rows") ==
           std::to_string(kKeptScrapeRuns);
  }));
  EXPECT_EQ(store.connection().Query("SELECT min(row_id) FROM scrape_rows"),
            std::to_string(3));
  EXPECT_EQ(store.LastScrapeRun()->rows.at(0).row_id, std::to_string(kKeptScrapeRuns + 2));
  // Every article stays recorded for the skip check.
  EXPECT_EQ(store.connection().Query("SELECT count(*) FROM articles"),
            std::to_string(kKeptScrapeRuns + 2));
}

// More text than the recorder's queue holds goes through it whole and in
// order, a record larger than the queue's bound included.
TEST(ScrapeRuns, ARunLargerThanTheQueueIsRecordedWholeAndInOrder) {
  TempDir dir;
  std::vector<scrape::FetchRecord> records;
  const std::size_t size = FetchRecorder::kQueueBytes / 3;
  for (int n = 1; n <= 12; ++n) records.push_back(Record(n, std::string(size, 'a' + n)));
  records.push_back(Record(13, std::string(FetchRecorder::kQueueBytes + 1, 'z')));
  RecordRun(dir.path(), records);
  HistoryStore store(dir.path());
  const std::optional<LastScrape> last = store.LastScrapeRun();
  ASSERT_TRUE(last);
  ASSERT_EQ(last->rows.size(), records.size());
  for (std::size_t i = 0; i < records.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(last->rows[i].row_id, records[i].row_id);
    EXPECT_EQ(last->rows[i].content, records[i].content);
  }
}

}  // namespace
}  // namespace ferrowick::history
