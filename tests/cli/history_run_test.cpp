// ferrowick-run all with the run directory's history: a second run fetches
// and posts nothing new; an article new on the site is fetched and posted
// alone; --again fetches and posts everything once more.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>

#include "cli/cli_rig.h"
#include "cli/post_records.h"
#include "demo-blog/demo_blog.h"
#include "history/history_store.h"
#include "history/internal/sqlite_statement.h"
#include "history/row_texts.h"
#include "publish/publish_rig.h"

namespace ferrowick::cli::testing {
namespace {

using publish::testing::kPassword;

sample_site::SiteOptions Articles(int count) {
  sample_site::SiteOptions options;
  options.list_pages = 1;
  options.articles_per_page = count;
  return options;
}

TEST(HistoryRun, AllTwicePostsNothingNewAndANewArticleAlone) {
  ScrapeRig rig(Articles(3));
  demo_blog::DemoBlog blog(publish::testing::BlogRig::DefaultOptions());
  ASSERT_GT(blog.Start(0), 0);
  ChildOptions options;
  options.set_env = {std::string("FERROWICK_PASSWORD=") + kPassword};
  const std::vector<std::string> post_args = {"--site", blog.SiteAddress(), "--account", "admin"};

  const ChildResult first = RunProgram(rig.Args("all", post_args, 1), options);
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(Count(Messages(first.out), "正在发布："), 3);
  EXPECT_EQ(blog.Posts().size(), 3u);

  const int requests = rig.site.ArticleRequests();
  const ChildResult second = RunProgram(rig.Args("all", post_args, 1), options);
  ASSERT_EQ(second.status, 0) << second.err;
  const std::vector<std::string> messages = Messages(second.out);
  EXPECT_EQ(Count(messages, "已采集，跳过："), 3) << second.out;
  EXPECT_EQ(Count(messages, "正在采集内容:"), 0);
  EXPECT_EQ(Count(messages, "正在发布："), 0);
  EXPECT_EQ(rig.site.ArticleRequests(), requests);
  EXPECT_EQ(blog.Posts().size(), 3u);
  EXPECT_EQ(messages.back(), "本次运行：采集 0 篇（失败 0 篇，已采集跳过 3 篇）");

  // The site gains a fourth article at the same addresses.
  rig.site.Stop();
  sample_site::SampleSite grown(Articles(4));
  ASSERT_TRUE(grown.Start(rig.site.port()));
  const ChildResult third = RunProgram(rig.Args("all", post_args, 1), options);
  ASSERT_EQ(third.status, 0) << third.err;
  const std::vector<std::string> new_messages = Messages(third.out);
  EXPECT_EQ(Count(new_messages, "正在采集内容:"), 1) << third.out;
  EXPECT_EQ(Count(new_messages, "正在采集内容:" + sample_site::ArticleTitle(4)), 1);
  EXPECT_EQ(Count(new_messages, "正在发布：" + sample_site::ArticleTitle(4)), 1);
  EXPECT_EQ(grown.ArticleRequests(), 1);
  ASSERT_EQ(blog.Posts().size(), 4u);
  EXPECT_EQ(blog.Posts().back().title, sample_site::ArticleTitle(4));

  // --again turns both history options off: every article once more. The
  // blog refuses nothing, so each is posted again.
  const std::vector<std::string> again = {"--site", blog.SiteAddress(), "--account", "admin",
                                          "--again"};
  const ChildResult repeated = RunProgram(rig.Args("all", again, 1), options);
  ASSERT_EQ(repeated.status, 0) << repeated.err;
  EXPECT_EQ(Count(Messages(repeated.out), "正在采集内容:"), 4);
  EXPECT_EQ(Count(Messages(repeated.out), "正在发布："), 4);
}

// Under the usual umask (022), which the program inherits, the history
// store a scrape and a posting run leave in the run directory is its owner's
// only, the log files SQLite keeps beside it too.
TEST(HistoryRun, TheStoreAndItsLogFilesAreTheOwnersOnly) {
  ScrapeRig rig(Articles(2));
  demo_blog::DemoBlog blog(publish::testing::BlogRig::DefaultOptions());
  ASSERT_GT(blog.Start(0), 0);
  ChildOptions options;
  options.set_env = {std::string("FERROWICK_PASSWORD=") + kPassword};
  const mode_t earlier = ::umask(022);
  const ChildResult run =
      RunProgram(rig.Args("all", {"--site", blog.SiteAddress(), "--account", "admin"}, 1), options);
  ::umask(earlier);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(blog.Posts().size(), 2u);
  const std::filesystem::path store = rig.run_directory / "ferrowick.db";
  for (const std::string suffix : {"", "-wal", "-shm"}) {
    const std::filesystem::path file = store.string() + suffix;
    SCOPED_TRACE(file);
    struct stat status {};
    ASSERT_EQ(::stat(file.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0600u);
  }
}

// Each post of a real run is linked in the history to the address its
// article was fetched from.
TEST(HistoryRun, EachPostIsRecordedWithItsArticlesSourceAddress) {
  ScrapeRig rig(Articles(3));
  demo_blog::DemoBlog blog(publish::testing::BlogRig::DefaultOptions());
  ASSERT_GT(blog.Start(0), 0);
  ChildOptions options;
  options.set_env = {std::string("FERROWICK_PASSWORD=") + kPassword};
  const ChildResult run =
      RunProgram(rig.Args("all", {"--site", blog.SiteAddress(), "--account", "admin"}, 1), options);
  ASSERT_EQ(run.status, 0) << run.err;
  ASSERT_EQ(blog.Posts().size(), 3u);
  // Posted last to first.
  std::vector<StoredPost> expected;
  for (int id = 3; id >= 1; --id) {
    expected.push_back({.title = text::Utf8ToText(sample_site::ArticleTitle(id)),
                        .source_url = rig.site.Root() + sample_site::ArticlePath(id),
                        .status = 302});
  }
  EXPECT_EQ(StoredPosts(rig.run_directory), expected);
}

// Each run merges the history's write-ahead log into the file before it
// ends: ten scrapes of 40 new articles of 32 KB each (about 1.3 MB of text a
// run, far more than 4 MB in all) leave the log cut back every time, and the
// store (the file and its row texts' file) holds the last run's rows.
TEST(HistoryRun, TenScrapesLeaveTheWriteAheadLogSmall) {
  sample_site::SiteOptions site = Articles(40);
  site.article_bytes = 32 * 1024;
  ScrapeRig rig(site);
  const std::filesystem::path log = rig.run_directory / "ferrowick.db-wal";
  for (int run = 1; run <= 10; ++run) {
    SCOPED_TRACE(run);
    // A site of its own each run, on another port: every article is new.
    sample_site::SampleSite fresh(site);
    ASSERT_TRUE(fresh.Start(0));
    const ChildResult result =
        RunProgram({"scrape", "--dir", rig.run_directory.string(), "--rule-file",
                    rig.rule_file.string(), "--target", fresh.Root() + "/news/list.html", "--pages",
                    "1", "--prefix", fresh.Root(), "--threads", "4"});
    ASSERT_EQ(result.status, 0) << result.err;
    ASSERT_EQ(Count(Messages(result.out), "正在采集内容:"), 40);
    std::error_code missing;
    const std::uintmax_t size = std::filesystem::file_size(log, missing);
    if (!missing) EXPECT_LT(size, 4u * 1024 * 1024);
  }
  std::uintmax_t stored = std::filesystem::file_size(rig.run_directory / "ferrowick.db");
  for (const auto& entry : std::filesystem::directory_iterator(rig.run_directory / "ferrowick-rows")) {
    stored += entry.file_size();
  }
  EXPECT_GT(stored, 40u * 32 * 1024);
  history::HistoryStore store(rig.run_directory);
  const std::optional<history::LastScrape> last = store.LastScrapeRun();
  ASSERT_TRUE(last);
  EXPECT_TRUE(last->finished);
  ASSERT_EQ(last->rows.size(), 40u);
  std::size_t text = 0;
  for (const history::ScrapeRow& row : last->rows) text += row.content.size();
  EXPECT_GT(text, 40u * 16 * 1024);
}

// The older runs' rows and files go before the process ends, not on a
// thread its exit might cut off: right after each of a few scrapes on one
// run directory, the store keeps exactly the newest runs' rows and files.
TEST(HistoryRun, EachScrapeHasDroppedTheOlderRunsWhenItEnds) {
  ScrapeRig rig(Articles(3));
  const std::filesystem::path folder =
      history::RowTextsFolderOf(rig.run_directory / history::kHistoryFileName);
  for (int run = 1; run <= history::kKeptScrapeRuns + 2; ++run) {
    SCOPED_TRACE(run);
    const ChildResult result = RunProgram(rig.Args("scrape", {}, 1));
    ASSERT_EQ(result.status, 0) << result.err;
    std::vector<std::int64_t> files = history::RowTextsRuns(folder);
    std::sort(files.begin(), files.end());
    std::vector<std::int64_t> kept;
    for (int newer = std::max(1, run - history::kKeptScrapeRuns + 1); newer <= run; ++newer) {
      kept.push_back(newer);
    }
    EXPECT_EQ(files, kept);
    history::HistoryStore store(rig.run_directory);
    EXPECT_EQ(store.connection().Query("SELECT count(DISTINCT run) FROM scrape_rows"),
              std::to_string(kept.size()));
    const std::optional<history::LastScrape> last = store.LastScrapeRun();
    ASSERT_TRUE(last);
    EXPECT_EQ(last->run, run);
    EXPECT_TRUE(last->finished);
    EXPECT_EQ(last->rows.size(), 3u);
  }
}

}  // namespace
}  // namespace ferrowick::cli::testing
