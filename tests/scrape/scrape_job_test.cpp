// The Scrape job on the real job thread and job pool: the start and stop
// buttons' behaviour, end to end against the sample site.
#include "scrape/scrape_job.h"

#include <gtest/gtest.h>

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "scrape_rig.h"

namespace ferrowick::scrape {
namespace {

using namespace ferrowick::scrape::testing;
using sample_site::ArticleTitle;
using ui::Table;

bool JobDone(ScrapeRig& rig) { return CountMessages(rig.window, text::Message(kJobDone)) > 0; }

TEST(ScrapeJob, RunLogsFromStartToEndAndClosesThePool) {
  ScrapeRig rig;
  rig.window.SetFieldText(ui::kFieldPageCount, "3");
  ASSERT_TRUE(StartScrapeJob(rig.context));
  ASSERT_TRUE(WaitUntil([&] { return JobDone(rig); }));
  std::vector<text::Text> want = {text::Message(kJobStarted), text::Message(kLinksDone)};
  for (int id = 1; id <= 3; ++id) want.push_back(text::Message(kArticleLine) + T(ArticleTitle(id)));
  want.push_back(SummaryLine(3, 3));
  want.push_back(text::Message(kJobDone));
  EXPECT_EQ(LogMessages(rig.window), want);
  EXPECT_EQ(rig.job_pool.State(), threads::PoolState::kClosed);
  // The file was written by the task, before the job's last line.
  const std::string file = ReadFile(rig.run_dir.path() / "运行日志.txt");
  EXPECT_EQ(file, rig.window.LogText().substr(0, file.size()));
  EXPECT_EQ(MessagesOf(file).size() + 1, LogMessages(rig.window).size());
  EXPECT_EQ(CountMessages(rig.window, text::Message(kJobDone)), 1);
}

TEST(ScrapeJob, ThreadCountBelowOneEndsTheJobWithoutARequest) {
  for (const std::string count : {"0", "-3", "abc", ""}) {
    SCOPED_TRACE("thread count '" + count + "'");
    ScrapeRig rig;
    rig.window.SetFieldText(ui::kFieldThreadCount, count);
    ASSERT_TRUE(StartScrapeJob(rig.context));
    ASSERT_TRUE(WaitUntil([&] { return !rig.job_thread.IsRunning(); }));
    EXPECT_EQ(LogMessages(rig.window), (std::vector<text::Text>{text::Message(kJobStarted),
                                                                text::Message(kBadThreadCount)}));
    EXPECT_EQ(rig.site.ListRequests(), 0);
    EXPECT_EQ(rig.job_pool.State(), threads::PoolState::kClosed);
  }
}

// A page count past 10000 (the rules table's most) is refused like a thread
// count below one: no list page is asked for. 10000 itself is taken.
TEST(ScrapeJob, APageCountPastItsMostEndsTheJobWithoutARequest) {
  for (const std::string count : {"10001", "2147483647"}) {
    SCOPED_TRACE("page count '" + count + "'");
    ScrapeRig rig;
    rig.window.SetFieldText(ui::kFieldPageCount, count);
    ASSERT_TRUE(StartScrapeJob(rig.context));
    ASSERT_TRUE(WaitUntil([&] { return !rig.job_thread.IsRunning(); }));
    EXPECT_EQ(LogMessages(rig.window),
              (std::vector<text::Text>{text::Message(kJobStarted), text::Message(kBadPageCount)}));
    EXPECT_EQ(rig.site.ListRequests(), 0);
    EXPECT_EQ(rig.job_pool.State(), threads::PoolState::kClosed);
  }
}

// The stop ends the collection of list pages between two pages: of 10000
// slow list pages, a stop after the third is asked for leaves the rest
// unasked.
TEST(ScrapeJob, StopEndsTheListPagesBetweenPages) {
  std::atomic<int> asked{0};
  ScrapeRig rig({}, [&asked](sample_site::SampleSite& site) {
    site.server().Get(R"(/slow/list-(\d+)\.html)",
                      [&asked](const httplib::Request&, httplib::Response& response) {
                        ++asked;
                        std::this_thread::sleep_for(std::chrono::milliseconds(20));
                        response.set_content("<html></html>", "text/html");
                      });
  });
  rig.window.SetFieldText(ui::kFieldTarget, rig.site.Root() + "/slow/list.html");
  rig.window.SetFieldText(ui::kFieldPageCount, "10000");
  ASSERT_TRUE(StartScrapeJob(rig.context));
  ASSERT_TRUE(WaitUntil([&] { return asked.load() >= 3; }));
  StopScrapeJob(rig.context);
  // The task ends: the pool it ran on is closed, or drained when the stop
  // came before the job closed it.
  ASSERT_TRUE(WaitUntil(
      [&] {
        return (rig.job_pool.State() == threads::PoolState::kClosed || rig.job_pool.IsDrained()) &&
               !rig.job_thread.IsRunning();
      },
      std::chrono::seconds(60)));
  EXPECT_LT(asked.load(), 1000);
}

TEST(ScrapeJob, SecondStartWhileRunningDoesNothing) {
  sample_site::SiteOptions options;
  options.delay_ms = 150;
  ScrapeRig rig(options);
  ASSERT_TRUE(StartScrapeJob(rig.context));
  EXPECT_FALSE(StartScrapeJob(rig.context));
  ASSERT_TRUE(WaitUntil([&] { return JobDone(rig); }));
  EXPECT_EQ(CountMessages(rig.window, text::Message(kJobStarted)), 1);
  EXPECT_EQ(rig.window.RowCount(Table::kResults), 1);
  // Once it has ended, the next click starts a new run on the same pool.
  ASSERT_TRUE(WaitUntil([&] { return !rig.job_thread.IsRunning(); }));
  ASSERT_TRUE(StartScrapeJob(rig.context));
  ASSERT_TRUE(WaitUntil([&] { return CountMessages(rig.window, text::Message(kJobDone)) == 2; }));
  EXPECT_EQ(rig.window.RowCount(Table::kLinks), 2);
  EXPECT_EQ(rig.window.RowCount(Table::kResults), 1 + 2);
}

// The stop button ends the job, the task and its downloads: articles 2 and
// later take the site 3 s each while `slow` holds, so the stop finds them in
// flight; they are aborted, no row is filled after the stop, and the run-log
// file holds the whole log of the stopped run. With one thread the task
// downloads alone, so the stop finds exactly one row filled; with five, the
// helpers' downloads are aborted as well.
TEST(ScrapeJob, StopEndsTheJobTheTaskAndItsDownloads) {
  for (const char* threads : {"1", "5"}) {
    SCOPED_TRACE(std::string("thread count ") + threads);
    std::atomic<bool> slow{true};
    sample_site::SiteOptions options;
    options.list_pages = 1;
    options.articles_per_page = 20;
    options.delay_for = [&slow](int id) { return slow && id >= 2 ? 3000 : 0; };
    ScrapeRig rig(options);
    rig.window.SetFieldText(ui::kFieldThreadCount, threads);
    const text::Text article_line = text::Message(kArticleLine);
    ASSERT_TRUE(StartScrapeJob(rig.context));
    ASSERT_TRUE(
        WaitUntil([&] { return CountMessagesStartingWith(rig.window, article_line) >= 1; }));
    StopScrapeJob(rig.context);
    const int lines_at_stop = CountMessagesStartingWith(rig.window, article_line);
    // The task and its helpers end without waiting for the slow articles (19
    // of them would hold a run that waited for its downloads for a dozen
    // seconds). The job may have been stopped before it closed the pool: a
    // pool left Running is drained, one the job closed ends Closed.
    ASSERT_TRUE(WaitUntil(
        [&] {
          return (rig.job_pool.State() == threads::PoolState::kClosed ||
                  rig.job_pool.IsDrained()) &&
                 !rig.job_thread.IsRunning();
        },
        std::chrono::seconds(60)));
    // At most a row whose page was already in hand when the stop came is
    // filled after it.
    const int filled = CountMessagesStartingWith(rig.window, article_line);
    EXPECT_LE(filled, lines_at_stop + 1);
    EXPECT_LT(filled, 20);
    if (std::string(threads) == "1") {
      EXPECT_EQ(filled, 1);
    }
    // The rows filled before the stop keep their content; at most the row of
    // the article on its way follows them, empty.
    const int rows = rig.window.RowCount(Table::kResults);
    EXPECT_GE(rows, filled);
    EXPECT_LE(rows, filled + 1);
    for (int row = 0; row < filled; ++row) {
      SCOPED_TRACE("row " + std::to_string(row));
      EXPECT_EQ(rig.window.Cell(Table::kResults, row, 0), std::to_string(row + 1));
      EXPECT_EQ(rig.window.Cell(Table::kResults, row, 1), T(ArticleTitle(row + 1)));
      EXPECT_FALSE(rig.window.Cell(Table::kResults, row, 2).empty());
    }
    if (rows > filled) {
      EXPECT_EQ(rig.window.Cell(Table::kResults, rows - 1, 1), "");
    }
    EXPECT_EQ(CountMessages(rig.window, text::Message(kJobDone)), 0);
    EXPECT_EQ(ReadFile(rig.run_dir.path() / "运行日志.txt"), rig.window.LogText());

    // A start after the stop runs a whole new scrape: 20 new links, and a row
    // for each of the 40 in the Link table.
    slow = false;
    ASSERT_TRUE(StartScrapeJob(rig.context));
    ASSERT_TRUE(WaitUntil([&] { return JobDone(rig); }, std::chrono::seconds(60)));
    EXPECT_EQ(rig.window.RowCount(Table::kLinks), 40);
    EXPECT_EQ(rig.window.RowCount(Table::kResults), rows + 40);
    for (int j = 1; j <= 40; ++j) {
      SCOPED_TRACE("new row " + std::to_string(j));
      EXPECT_EQ(rig.window.Cell(Table::kResults, rows + j - 1, 0), std::to_string(j));
      EXPECT_EQ(rig.window.Cell(Table::kResults, rows + j - 1, 1),
                T(ArticleTitle((j - 1) % 20 + 1)));
    }
  }
}

TEST(ScrapeJob, StartRightAfterStopIsAcceptedAndRunsAWholeScrape) {
  sample_site::SiteOptions options;
  options.list_pages = 1;
  options.articles_per_page = 4;
  options.delay_ms = 100;
  ScrapeRig rig(options);
  ASSERT_TRUE(StartScrapeJob(rig.context));
  ASSERT_TRUE(WaitUntil([&] { return rig.window.RowCount(Table::kResults) >= 1; }));
  StopScrapeJob(rig.context);
  ASSERT_TRUE(StartScrapeJob(rig.context));  // accepted at once
  ASSERT_TRUE(WaitUntil([&] { return JobDone(rig); }));
  // The stopped task's rows (it listed its 4 links, then filled no row after
  // the stop), then the new run's 8 (4 old links and 4 new), all filled.
  EXPECT_EQ(rig.window.RowCount(Table::kLinks), 8);
  const int old_rows = rig.window.RowCount(Table::kResults) - 8;
  EXPECT_GE(old_rows, 1);
  EXPECT_LE(old_rows, 4);
  for (int j = 1; j <= 8; ++j) {
    SCOPED_TRACE("new row " + std::to_string(j));
    EXPECT_EQ(rig.window.Cell(Table::kResults, old_rows + j - 1, 1),
              T(ArticleTitle((j - 1) % 4 + 1)));
  }
  EXPECT_EQ(CountMessages(rig.window, text::Message(kJobStarted)), 2);
  EXPECT_EQ(CountMessages(rig.window, text::Message(kJobDone)), 1);
  EXPECT_EQ(CountMessages(rig.window, text::Message(kLinksDone)), 2);
}

// A window whose third article cannot be stored: the allocation of an
// article's content fails there as it would on a page too large for memory.
class FailingWindow : public MemoryWindow {
 public:
  void SetArticle(int row, const ui::Article& article) override {
    if (row == 2) throw std::bad_alloc();
    MemoryWindow::SetArticle(row, article);
  }
};

TEST(ScrapeJob, TaskThatRunsOutOfMemoryLogsOneLineAndTheJobEnds) {
  sample_site::SiteOptions options;
  options.list_pages = 1;
  options.articles_per_page = 5;
  ScrapeRig rig(options);
  FailingWindow window;
  for (std::string_view name : {ui::kFieldTarget, ui::kFieldLinkPrefix, ui::kFieldImageReplacement}) {
    window.SetFieldText(name, rig.window.FieldText(name));
  }
  rig.context.window = &window;
  ASSERT_TRUE(StartScrapeJob(rig.context));
  ASSERT_TRUE(WaitUntil([&] { return CountMessages(window, text::Message(kJobDone)) == 1; }));
  const text::Text failure = text::Message(kTaskFailed) + T("内存不足");
  EXPECT_EQ(LogMessages(window),
            (std::vector<text::Text>{text::Message(kJobStarted), text::Message(kLinksDone),
                                     text::Message(kArticleLine) + T(ArticleTitle(1)),
                                     text::Message(kArticleLine) + T(ArticleTitle(2)), failure,
                                     text::Message(kJobDone)}));
  for (int row = 0; row < 2; ++row) {
    SCOPED_TRACE("row " + std::to_string(row));
    EXPECT_EQ(window.Cell(Table::kResults, row, 1), T(ArticleTitle(row + 1)));
    EXPECT_FALSE(window.Cell(Table::kResults, row, 2).empty());
  }
  // The run-log file was written after the failure line.
  EXPECT_EQ(MessagesOf(ReadFile(rig.run_dir.path() / "运行日志.txt")).back(), failure);
  // The pool and the job thread are ready for the next run.
  EXPECT_TRUE(WaitUntil([&] {
    return rig.job_pool.State() == threads::PoolState::kClosed && !rig.job_thread.IsRunning();
  }));
}

TEST(ScrapeJob, StopBeforeAnyStartIsHarmless) {
  ScrapeRig rig;
  StopScrapeJob(rig.context);
  ASSERT_TRUE(StartScrapeJob(rig.context));
  ASSERT_TRUE(WaitUntil([&] { return JobDone(rig); }));
}

}  // namespace
}  // namespace ferrowick::scrape
