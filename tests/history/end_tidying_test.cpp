// The tidying of a program that ends right after its run: a recorder that
// tidies at its end has dropped the older runs' rows and files by the time
// it is destroyed, with no thread left behind; and the end's merge of the
// write-ahead log merges a large log and leaves a small one in place, its
// records kept.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "history/fetch_recorder.h"
#include "history/history_store.h"
#include "history/internal/sqlite_statement.h"
#include "history/row_texts.h"
#include "support/memory_window.h"
#include "support/temp_dir.h"
#include "fetch_records.h"

namespace ferrowick::history {
namespace {

using testing::TempDir;

void RecordRunTidiedAtTheEnd(const std::filesystem::path& dir,
                             const std::vector<scrape::FetchRecord>& records) {
  ferrowick::testing::MemoryWindow window;
  FetchRecorder recorder(std::make_unique<HistoryStore>(dir), window, Tidying::kAtTheEnd);
  for (const scrape::FetchRecord& record : records) recorder.RecordFetch(record);
}

std::vector<std::int64_t> Sorted(std::vector<std::int64_t> runs) {
  std::sort(runs.begin(), runs.end());
  return runs;
}

std::filesystem::path LogOf(const TempDir& dir) {
  return dir.path() / (std::string(kHistoryFileName) + "-wal");
}

// Checked right after each run, without waiting: the rows and files of the
// runs older than the kept ones are gone, a stray file too, and the run
// itself reads back whole.
TEST(EndTidying, TheOlderRunsAreGoneWhenTheRecorderHasEnded) {
  TempDir dir;
  const std::filesystem::path folder = RowTextsFolderOf(dir.path() / kHistoryFileName);
  std::filesystem::create_directory(folder);
  std::ofstream(RowTextsFile(folder, 999), std::ios::binary) << "stray";
  for (int run = 1; run <= kKeptScrapeRuns + 2; ++run) {
    SCOPED_TRACE(run);
    RecordRunTidiedAtTheEnd(dir.path(), {Record(run, "content of run " + std::to_string(run))});
    std::vector<std::int64_t> kept;
    for (int newer = std::max(1, run - kKeptScrapeRuns + 1); newer <= run; ++newer) {
      kept.push_back(newer);
    }
    EXPECT_EQ(Sorted(RowTextsRuns(folder)), kept);
    HistoryStore store(dir.path());
    EXPECT_EQ(store.connection().Query("SELECT count(DISTINCT run) FROM scrape_rows"),
              std::to_string(kept.size()));
    EXPECT_EQ(store.connection().Query("SELECT min(run) FROM scrape_rows"),
              std::to_string(kept.front()));
    const std::optional<LastScrape> last = store.LastScrapeRun();
    ASSERT_TRUE(last);
    EXPECT_TRUE(last->finished);
    ASSERT_EQ(last->rows.size(), 1u);
    EXPECT_EQ(last->rows[0].content, "content of run " + std::to_string(run));
  }
}

// A log under kJournalSizeLimit is left as it is and its records are read
// back; one past it is merged and cut to nothing. Each store is closed
// without merging, as the recorder's connection is.
TEST(EndTidying, OnlyALargeLogIsMerged) {
  struct Case {
    const char* name;
    int articles;
    std::size_t outcome_bytes;
    bool merged;
  };
  const Case cases[] = {
      {"one small article", 1, 10, false},
      {"a few hundred kilobytes", 30, 8 * 1024, false},
      {"past the limit", 60, 96 * 1024, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    {
      HistoryStore store(dir.path());
      store.DeferLogMerge();
      std::vector<ArticleRow> rows;
      for (int n = 1; n <= c.articles; ++n) {
        rows.push_back({.url = "http://a/" + std::to_string(n),
                        .fetched_at = n,
                        .outcome = std::string(c.outcome_bytes, 'o'),
                        .has_body = true,
                        .content_hash = "h"});
      }
      store.RecordArticles(rows);
    }
    const std::uintmax_t before = std::filesystem::file_size(LogOf(dir));
    ASSERT_GT(before, 0u);
    ASSERT_EQ(before >= static_cast<std::uintmax_t>(kJournalSizeLimit), c.merged) << before;
    EXPECT_TRUE(MergeLargeLog(dir.path()));
    EXPECT_EQ(std::filesystem::file_size(LogOf(dir)), c.merged ? 0u : before);
    HistoryStore store(dir.path());
    std::vector<std::string> urls;
    for (int n = 1; n <= c.articles; ++n) urls.push_back("http://a/" + std::to_string(n));
    EXPECT_EQ(store.FetchedWithBody(urls), std::vector<bool>(urls.size(), true));
    EXPECT_EQ(store.connection().Query("PRAGMA integrity_check"), "ok");
  }
}

// A run directory without a store gets none from the end's merge.
TEST(EndTidying, NoStoreIsNothingToMerge) {
  TempDir dir;
  EXPECT_TRUE(MergeLargeLog(dir.path()));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / kHistoryFileName));
  EXPECT_FALSE(std::filesystem::exists(LogOf(dir)));
}

}  // namespace
}  // namespace ferrowick::history
