// The history per task: a store opened for one task reads and writes that
// task's articles, posts and scrape runs only; a file of the previous schema
// version gives its rows to the first task; a renamed task keeps its history
// and a deleted one's goes; each task keeps its newest scrape runs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "history/history_store.h"
#include "history/internal/sqlite_statement.h"
#include "support/temp_dir.h"

namespace ferrowick::history {
namespace {

using testing::TempDir;

// The rows differ in their URL alone, and the content hash is the same for each. `has_body` must
// stay true, since the tests read `FetchedWithBody` answering true as proof that the row is
// visible to the task.
ArticleRow Fetched(const std::string& url) {
  return {.url = url, .fetched_at = 1, .outcome = "200 OK", .has_body = true, .content_hash = "h"};
}

// Gives the post a source URL and a title hash together, so a lookup with that URL and "t" agrees
// on both keys. When `PostedBefore` still answers false, only the task can have made the
// difference. The fields not named here keep their defaults.
PostRow Posted(const std::string& url) {
  return {.site = "http://blog",
          .source_url = url,
          .title_hash = "t",
          .title = "title",
          .status = 302,
          .posted_at = 1};
}

// Records a finished run of one row, so that `LastScrapeRun` has something to return and the row's
// URL tells whose run it is.
std::int64_t ScrapeOf(HistoryStore& store, const std::string& url) {
  return store.RecordScrape({.started_at = 1,
                             .rows = {{.row_id = "1", .url = url, .title = "t", .content = "c"}},
                             .finished = true});
}

TEST(TaskHistory, EachTaskSeesItsOwnRowsOnly) {
  TempDir dir;
  // A task name outside ASCII, so the name also has to pass through the store as plain bytes.
  const std::string second = "\xBF\xC6\xBC\xBC";  // 科技 in GB18030
  {
    // Without a `task` option the store works for the first task. The block closes this store
    // before the second task's store opens the same file.
    HistoryStore first(dir.path());
    first.RecordArticles({Fetched("http://a/1")});
    first.RecordPost(Posted("http://a/1"));
    ScrapeOf(first, "http://a/1");
  }
  HistoryStore other(dir.path(), {.task = second});
  EXPECT_EQ(other.FetchedWithBody({"http://a/1"}), std::vector<bool>{false});
  // Site, URL and title hash are those of the first task's post, so a lookup that left out the
  // task would answer true.
  EXPECT_FALSE(other.PostedBefore("http://blog", std::string("http://a/1"), "t"));
  EXPECT_FALSE(other.LastScrapeRun());
  other.RecordArticles({Fetched("http://b/1")});
  ScrapeOf(other, "http://b/1");

  // The first task is opened again while `other` stays open, so both stores work on one file and
  // each must still return its own last run.
  HistoryStore first(dir.path());
  EXPECT_EQ(first.FetchedWithBody({"http://a/1", "http://b/1"}), (std::vector<bool>{true, false}));
  EXPECT_TRUE(first.PostedBefore("http://blog", std::string("http://a/1"), "t"));
  ASSERT_TRUE(first.LastScrapeRun());
  EXPECT_EQ(first.LastScrapeRun()->rows.at(0).url, "http://a/1");
  EXPECT_EQ(other.LastScrapeRun()->rows.at(0).url, "http://b/1");
  // `ForgetPosts` returns how many posts it removed. The second task goes first on purpose: it
  // recorded no post, so 0 is right, while a delete that ignored the task would return 1 here and
  // leave 0 for the first task below.
  EXPECT_EQ(other.ForgetPosts("http://blog"), 0);
  EXPECT_EQ(first.ForgetPosts("http://blog"), 1);
}

TEST(TaskHistory, RenameKeepsAndForgetRemovesATasksRows) {
  TempDir dir;
  {
    HistoryStore old_name(dir.path(), {.task = "old"});
    old_name.RecordArticles({Fetched("http://a/1")});
    old_name.RecordPost(Posted("http://a/1"));
    ScrapeOf(old_name, "http://a/1");
    // The store renames the very task it was opened for. It goes on asking for "old", which no
    // longer has any rows, so the next line finds no run.
    old_name.RenameTask("old", "new");
    EXPECT_FALSE(old_name.LastScrapeRun());
  }
  HistoryStore renamed(dir.path(), {.task = "new"});
  EXPECT_EQ(renamed.FetchedWithBody({"http://a/1"}), std::vector<bool>{true});
  EXPECT_TRUE(renamed.PostedBefore("http://blog", std::string("http://a/1"), "t"));
  ASSERT_TRUE(renamed.LastScrapeRun());
  renamed.ForgetTask("new");
  EXPECT_EQ(renamed.FetchedWithBody({"http://a/1"}), std::vector<bool>{false});
  EXPECT_FALSE(renamed.PostedBefore("http://blog", std::string("http://a/1"), "t"));
  EXPECT_FALSE(renamed.LastScrapeRun());
  // `LastScrapeRun` would also come back empty if only the run's own record were gone. Counting
  // the table directly, with no filter by task, shows that the row texts went too; the file holds
  // no other task's rows, so the count must be 0.
  internal::Statement rows(renamed.connection(), "SELECT count(*) FROM scrape_rows");
  ASSERT_TRUE(rows.Step());
  EXPECT_EQ(rows.Integer(0), 0);
}

// The older file is made by writing with the current schema and then undoing it. The indexes are
// dropped before the columns because SQLite refuses to drop a column that an index uses, and the
// version number is set back so that the next open sees a file to migrate.
TEST(TaskHistory, AVersionTwoFileGivesItsRowsToTheFirstTask) {
  TempDir dir;
  {
    HistoryStore store(dir.path());
    store.RecordArticles({Fetched("http://a/1")});
    store.RecordPost(Posted("http://a/1"));
    ScrapeOf(store, "http://a/1");
    // Back to the file the previous program left: no task columns.
    store.connection().Execute(
        "DROP INDEX articles_by_task_url; DROP INDEX posts_by_task; DROP INDEX scrape_runs_by_task;"
        "ALTER TABLE articles DROP COLUMN task; ALTER TABLE posts DROP COLUMN task;"
        "ALTER TABLE scrape_runs DROP COLUMN task; ALTER TABLE scrape_rows DROP COLUMN texts_at;"
        "ALTER TABLE scrape_rows DROP COLUMN title_bytes;"
        "ALTER TABLE scrape_rows DROP COLUMN content_bytes; UPDATE schema_version SET version = "
        "2;");
  }
  // Opening the store is what brings the file up to date.
  HistoryStore first(dir.path());
  EXPECT_EQ(first.SchemaVersion(), kSchemaVersion);
  EXPECT_EQ(first.FetchedWithBody({"http://a/1"}), std::vector<bool>{true});
  EXPECT_TRUE(first.PostedBefore("http://blog", std::string("http://a/1"), "t"));
  ASSERT_TRUE(first.LastScrapeRun());
  // The migrated rows belong to one task and are not shared: a task of another name does not see
  // them.
  HistoryStore other(dir.path(), {.task = "x"});
  EXPECT_EQ(other.FetchedWithBody({"http://a/1"}), std::vector<bool>{false});
}

}  // namespace
}  // namespace ferrowick::history
