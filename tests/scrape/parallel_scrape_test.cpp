// Whole scrape runs with several article downloads in flight: the outputs are
// those of one download at a time, and the site never sees more requests at
// once than the thread count.
#include <gtest/gtest.h>
#include <httplib.h>

#include <string>
#include <vector>

#include "scrape/scrape_job.h"
#include "scrape_rig.h"

namespace ferrowick::scrape {
namespace {

using namespace ferrowick::scrape::testing;
using ui::Table;

constexpr int kArticles = 12;

// Earlier articles answer slower than later ones, so later pages arrive first.
sample_site::SiteOptions SlowFirstSite() {
  sample_site::SiteOptions options;
  options.list_pages = 1;
  options.articles_per_page = kArticles;
  options.delay_for = [](int id) { return (kArticles + 1 - id) * 6; };
  return options;
}

struct RunOutput {
  std::vector<std::vector<text::Text>> links, results;
  std::vector<text::Text> log, run_log_file;
  int most_in_flight = 0;
  int article_requests = 0;
};

RunOutput RunWithThreads(int threads) {
  ScrapeRig rig(SlowFirstSite());
  rig.window.SetFieldText(ui::kFieldThreadCount, std::to_string(threads));
  EXPECT_TRUE(StartScrapeJob(rig.context));
  EXPECT_TRUE(WaitUntil([&] { return CountMessages(rig.window, text::Message(kJobDone)) == 1; }));
  // The file holds the log as it was at the task's end: all but the job's
  // last line.
  const std::string file = ReadFile(rig.run_dir.path() / "运行日志.txt");
  EXPECT_EQ(file, rig.window.LogText().substr(0, file.size()));
  EXPECT_EQ(MessagesOf(file).size() + 1, LogMessages(rig.window).size());
  // Each run has a site of its own: its address is written as "ROOT".
  auto rows = [&rig](Table table) {
    auto rows = rig.window.Rows(table);
    const std::string root = rig.site.Root();
    for (auto& row : rows) {
      for (auto& cell : row) {
        for (size_t at = cell.find(root); at != std::string::npos; at = cell.find(root, at)) {
          cell.replace(at, root.size(), "ROOT");
        }
      }
    }
    return rows;
  };
  RunOutput out;
  out.links = rows(Table::kLinks);
  out.results = rows(Table::kResults);
  out.log = LogMessages(rig.window);
  out.run_log_file = MessagesOf(ReadFile(rig.run_dir.path() / "运行日志.txt"));
  out.most_in_flight = rig.site.MaxArticlesInFlight();
  out.article_requests = rig.site.ArticleRequests();
  return out;
}

TEST(ParallelScrape, OutputsMatchOneDownloadAtATime) {
  const RunOutput one = RunWithThreads(1);
  ASSERT_EQ(one.results.size(), static_cast<size_t>(kArticles));
  EXPECT_EQ(one.most_in_flight, 1);  // strictly one after another
  for (int j = 1; j <= kArticles; ++j) {
    EXPECT_EQ(one.results[j - 1][0], std::to_string(j));
    EXPECT_EQ(one.results[j - 1][1], T(sample_site::ArticleTitle(j)));
  }
  for (int threads : {5, 16}) {
    SCOPED_TRACE("thread count " + std::to_string(threads));
    const RunOutput many = RunWithThreads(threads);
    EXPECT_EQ(many.links, one.links);
    EXPECT_EQ(many.results, one.results);  // rows in table order
    EXPECT_EQ(many.log, one.log);          // one line per row, in row order
    EXPECT_EQ(many.run_log_file, one.run_log_file);
    EXPECT_EQ(many.article_requests, kArticles);
    EXPECT_LE(many.most_in_flight, threads);
    EXPECT_GT(many.most_in_flight, 1);
  }
}

TEST(ParallelScrape, FailedArticleKeepsItsEmptyRowInPlace) {
  sample_site::SiteOptions options = SlowFirstSite();
  options.articles_per_page = 4;
  ScrapeRig rig(options, [](sample_site::SampleSite& site) {
    site.server().Get("/list2.html", [&site](const httplib::Request&, httplib::Response& r) {
      r.set_content(
          "<a href=\"" + site.Root() +
              "/news/article-1.html\"><a href=\"http://127.0.0.1:" + std::to_string(RefusedPort()) +
              "/x\"><a href=\"" + site.Root() + "/news/article-3.html\">",
          "text/html");
    });
  });
  rig.window.SetFieldText(ui::kFieldTarget, rig.site.Root() + "/list2.html");
  rig.window.SetFieldText(ui::kFieldLinkPrefix, "");
  rig.rule.Set(R"re(<a href="([^"]+)")re");
  ASSERT_TRUE(StartScrapeJob(rig.context));
  ASSERT_TRUE(WaitUntil([&] { return CountMessages(rig.window, text::Message(kJobDone)) == 1; }));
  const auto results = rig.window.Rows(Table::kResults);
  ASSERT_EQ(results.size(), 3u);
  EXPECT_EQ(results[0][1], T(sample_site::ArticleTitle(1)));
  EXPECT_EQ(results[1], (std::vector<text::Text>{"2", "", "", ""}));
  EXPECT_EQ(results[2][1], T(sample_site::ArticleTitle(3)));
}

TEST(ParallelScrape, TwoThousandLinksWithSixteenInFlight) {
  ScrapeRig rig({}, [](sample_site::SampleSite& site) {
    site.server().Get("/many.html", [](const httplib::Request&, httplib::Response& r) {
      std::string body;
      for (int i = 1; i <= 2000; ++i) body += "<a href=\"/tiny-" + std::to_string(i) + ".html\">";
      r.set_content(std::move(body), "text/html");
    });
    site.server().Get(R"(/tiny-(\d+)\.html)", [](const httplib::Request& q, httplib::Response& r) {
      r.set_content("<h1 class=\"article-title\">" + q.matches[1].str() + "</h1>", "text/html");
    });
  });
  rig.window.SetFieldText(ui::kFieldTarget, rig.site.Root() + "/many.html");
  rig.window.SetFieldText(ui::kFieldThreadCount, "16");
  rig.rule.Set(R"re(<a href="(/tiny-\d+\.html)")re");
  ASSERT_TRUE(StartScrapeJob(rig.context));
  ASSERT_TRUE(WaitUntil([&] { return CountMessages(rig.window, text::Message(kJobDone)) == 1; },
                        std::chrono::seconds(60)));
  const auto results = rig.window.Rows(Table::kResults);
  ASSERT_EQ(results.size(), 2000u);
  for (int j = 1; j <= 2000; ++j) {
    ASSERT_EQ(results[j - 1][0], std::to_string(j));
    ASSERT_EQ(results[j - 1][1], std::to_string(j));
  }
}

TEST(ParallelScrape, StopMidRunEndsTheTaskAndANewStartRuns) {
  sample_site::SiteOptions options;
  options.list_pages = 1;
  options.articles_per_page = 20;
  options.delay_ms = 60;
  ScrapeRig rig(options);
  ASSERT_TRUE(StartScrapeJob(rig.context));  // thread count 5
  ASSERT_TRUE(WaitUntil([&] { return rig.window.RowCount(Table::kResults) >= 3; }));
  StopScrapeJob(rig.context);
  ASSERT_TRUE(StartScrapeJob(rig.context));
  ASSERT_TRUE(WaitUntil([&] { return CountMessages(rig.window, text::Message(kJobDone)) == 1; }));
  // The stopped task filled its rows up to the stop (at least 3, in order;
  // the row on its way may stay empty) and no more; the new run filled its 40.
  const int old_rows = rig.window.RowCount(Table::kResults) - 40;
  ASSERT_GE(old_rows, 3);
  ASSERT_LE(old_rows, 20);
  EXPECT_LE(rig.site.MaxArticlesInFlight(), 5);
  const auto results = rig.window.Rows(Table::kResults);
  for (int j = 1; j <= old_rows; ++j) {
    SCOPED_TRACE("old row " + std::to_string(j));
    if (j < old_rows || !results[j - 1][0].empty()) {
      EXPECT_EQ(results[j - 1][0], std::to_string(j));
    }
  }
  for (int j = 1; j <= 40; ++j) {
    SCOPED_TRACE("new row " + std::to_string(j));
    EXPECT_EQ(results[old_rows + j - 1][0], std::to_string(j));
    EXPECT_EQ(results[old_rows + j - 1][1], T(sample_site::ArticleTitle((j - 1) % 20 + 1)));
  }
}

TEST(ParallelScrape, ExitDuringDownloadsLeavesNothingWaiting) {
  sample_site::SiteOptions options;
  options.list_pages = 1;
  options.articles_per_page = 30;
  options.delay_ms = 40;
  ScrapeRig rig(options);
  ASSERT_TRUE(StartScrapeJob(rig.context));  // thread count 5
  ASSERT_TRUE(WaitUntil([&] { return rig.window.RowCount(Table::kResults) >= 3; }));
  // What the exit routine does: the thread object lets go of the job, and the
  // pool is closed without waiting.
  rig.job_thread.Close();
  rig.job_pool.Close(threads::CloseMode::kDropNoWait);
  // The running task and its helpers still end, and with them every worker.
  ASSERT_TRUE(WaitUntil([&] { return rig.job_pool.State() == threads::PoolState::kClosed; }));
  EXPECT_LE(rig.site.MaxArticlesInFlight(), 5);
  EXPECT_EQ(rig.window.RowCount(Table::kResults), 30);
  // The job, let go but not stopped, saw the pool close and ends its run.
  EXPECT_TRUE(WaitUntil([&] { return CountMessages(rig.window, text::Message(kJobDone)) == 1; }));
}

}  // namespace
}  // namespace ferrowick::scrape
