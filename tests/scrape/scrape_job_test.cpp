// The Scrape job on the real job thread and job pool: the start and stop
// buttons' behaviour, end to end against the sample site.
#include "scrape/scrape_job.h"

#include <gtest/gtest.h>

#include <string>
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

TEST(ScrapeJob, StopEndsTheJobWhileTheTaskRunsToItsEnd) {
  sample_site::SiteOptions options;
  options.list_pages = 1;
  options.articles_per_page = 20;
  options.delay_ms = 120;
  ScrapeRig rig(options);
  ASSERT_TRUE(StartScrapeJob(rig.context));
  ASSERT_TRUE(WaitUntil([&] { return rig.window.RowCount(Table::kResults) >= 2; }));
  StopScrapeJob(rig.context);
  const int rows_at_stop = rig.window.RowCount(Table::kResults);
  EXPECT_LT(rows_at_stop, 20);
  // The task goes on: every row arrives and the run-log file is written.
  ASSERT_TRUE(WaitUntil([&] {
    return CountMessagesStartingWith(rig.window, text::Message(kArticleLine)) == 20 &&
           std::filesystem::exists(rig.run_dir.path() / "运行日志.txt");
  }));
  // The stopped job writes nothing more.
  EXPECT_TRUE(WaitUntil([&] { return !rig.job_thread.IsRunning(); }));
  std::this_thread::sleep_for(std::chrono::milliseconds(700));
  EXPECT_EQ(CountMessages(rig.window, text::Message(kJobDone)), 0);
}

TEST(ScrapeJob, StartRightAfterStopIsAcceptedAndRunsOnceTheOldTaskEnds) {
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
  // The old task's 4 rows, then the new run's 8 (4 old links and 4 new).
  EXPECT_EQ(rig.window.RowCount(Table::kLinks), 8);
  EXPECT_EQ(rig.window.RowCount(Table::kResults), 4 + 8);
  EXPECT_EQ(CountMessages(rig.window, text::Message(kJobStarted)), 2);
  EXPECT_EQ(CountMessages(rig.window, text::Message(kJobDone)), 1);
  EXPECT_EQ(CountMessages(rig.window, text::Message(kLinksDone)), 2);
}

TEST(ScrapeJob, StopBeforeAnyStartIsHarmless) {
  ScrapeRig rig;
  StopScrapeJob(rig.context);
  ASSERT_TRUE(StartScrapeJob(rig.context));
  ASSERT_TRUE(WaitUntil([&] { return JobDone(rig); }));
}

}  // namespace
}  // namespace ferrowick::scrape
