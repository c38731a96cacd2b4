// One runner over a memory window and a temporary run directory: a scrape of
// the sample site on its job thread with the rules it takes at the start, a
// login and postings to the demo blog whose option boxes come from the rules
// handed to each posting, the history it opens in the run directory, and a
// stopped scrape after which the next one runs to its end.
#include "runner/runner.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "demo-blog/demo_blog.h"
#include "sample_site.h"
#include "scrape/run_log.h"
#include "support/memory_window.h"
#include "support/temp_dir.h"
#include "text/codecs.h"

namespace ferrowick::runner {
namespace {

using testing::MemoryWindow;
using testing::TempDir;

class RunnerRuns : public ::testing::Test {
 protected:
  void SetUp() override {
    sample_site::SiteOptions site;
    site.list_pages = 2;
    site.articles_per_page = 2;
    site_ = std::make_unique<sample_site::SampleSite>(site);
    ASSERT_TRUE(site_->Start(0));
    rules_.target = site_->Root() + "/news/list.html";
    rules_.link_prefix = site_->Root();
    rules_.page_count = "1";
    rules_.link_rule = sample_site::kLinkRule;
    demo_blog::Options blog;
    blog.password = "pw";
    blog_ = std::make_unique<demo_blog::DemoBlog>(blog);
    ASSERT_GT(blog_->Start(0), 0);
    window_.SetFieldText(ui::kFieldAccount, "admin");
    window_.SetFieldText(ui::kFieldPassword, "pw");
  }

  // Starts a scrape with the rules as they are when it starts, and waits for
  // its job to end.
  void Scrape(Runner& runner) {
    ASSERT_TRUE(runner.StartScrape());
    while (!runner.WaitScrape(50)) {
    }
  }

  TempDir dir_;
  std::unique_ptr<sample_site::SampleSite> site_;
  std::unique_ptr<demo_blog::DemoBlog> blog_;
  MemoryWindow window_;
  scrape::Rules rules_;
};

TEST_F(RunnerRuns, ScrapesWithTheRulesItTakesAndPostsWithThoseOfEachPosting) {
  Runner runner(window_, dir_.path(), [this] { return rules_; });
  Scrape(runner);
  ASSERT_EQ(window_.RowCount(ui::Table::kResults), 2);
  EXPECT_EQ(runner.job_pool().State(), threads::PoolState::kClosed);
  EXPECT_TRUE(std::filesystem::exists(dir_.path() / scrape::kRunLogName));
  EXPECT_TRUE(std::filesystem::exists(dir_.path() / "ferrowick.db"));

  runner.session().SetSite(blog_->SiteAddress());
  ASSERT_TRUE(runner.Login());
  scrape::Rules drafts = rules_;
  drafts.drafts = true;
  runner.Post(drafts);
  ASSERT_EQ(blog_->Posts().size(), 2u);
  for (const demo_blog::Post& post : blog_->Posts()) EXPECT_TRUE(post.draft) << post.title;

  // 跳过已发布 from the second posting's rules: the history the runner opened
  // in the run directory knows both rows, so nothing more is sent.
  scrape::Rules skip = rules_;
  skip.skip_posted = true;
  runner.Post(skip);
  EXPECT_EQ(blog_->SaveRequests().size(), 2u);

  // Without either box every row is sent again, not as a draft.
  runner.Post(rules_);
  const std::vector<demo_blog::Post> saves = blog_->SaveRequests();
  ASSERT_EQ(saves.size(), 4u);
  EXPECT_EQ(saves[0].ishide, "y");
  EXPECT_EQ(saves[1].ishide, "y");
  EXPECT_EQ(saves[2].ishide, "");
  EXPECT_EQ(saves[3].ishide, "");
  EXPECT_EQ(saves[2].title, saves[0].title);
  EXPECT_EQ(saves[3].title, saves[1].title);
}

TEST_F(RunnerRuns, APostingContextCarriesItsRulesAndTheRunnersSession) {
  Runner runner(window_, dir_.path(), [this] { return rules_; });
  scrape::Rules rules = rules_;
  rules.upload_images = true;
  const publish::PublishContext context = runner.PostingContext(rules);
  EXPECT_EQ(context.rules, rules);
  EXPECT_EQ(context.window, &window_);
  EXPECT_EQ(context.session, &runner.session());
  EXPECT_TRUE(context.open_history);
  // The runner's own context keeps the defaults: each posting brings its own.
  EXPECT_EQ(runner.publish_context().rules, scrape::Rules());
}

TEST_F(RunnerRuns, AStoppedScrapeWindsDownAndTheNextStartRunsToItsEnd) {
  Runner runner(window_, dir_.path(), [this] { return rules_; });
  ASSERT_TRUE(runner.StartScrape());
  runner.StopScrape();
  runner.WaitForStoppedScrape();
  EXPECT_EQ(runner.job_pool().State(), threads::PoolState::kClosed);
  while (!runner.WaitScrape(50)) {
  }
  // A new start after the stop runs to its end.
  Scrape(runner);
  EXPECT_EQ(runner.job_pool().State(), threads::PoolState::kClosed);
  EXPECT_TRUE(std::filesystem::exists(dir_.path() / scrape::kRunLogName));
}

// A stop can come before the job has made its pool, or while it makes it:
// the wait ends only once nothing of the stopped run goes on, and closes a
// pool that the job left Running, however the stop falls against its steps.
TEST_F(RunnerRuns, AStopAtAnyPointOfTheStartIsWaitedOut) {
  Runner runner(window_, dir_.path(), [this] { return rules_; });
  for (int round = 0; round < 60; ++round) {
    ASSERT_TRUE(runner.StartScrape());
    std::this_thread::sleep_for(std::chrono::microseconds(round % 12 * 100));
    runner.StopScrape();
    runner.WaitForStoppedScrape();
    EXPECT_EQ(runner.job_pool().State(), threads::PoolState::kClosed) << "round " << round;
    // Nothing of the stopped run is left to make its pool afterwards.
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
    EXPECT_EQ(runner.job_pool().State(), threads::PoolState::kClosed) << "round " << round;
  }
  Scrape(runner);
  EXPECT_EQ(runner.job_pool().State(), threads::PoolState::kClosed);
}

TEST_F(RunnerRuns, PostingWithoutALoginSendsNothing) {
  Runner runner(window_, dir_.path(), [this] { return rules_; });
  const int row = window_.AppendRow(ui::Table::kResults);
  window_.SetCell(ui::Table::kResults, row, 1, text::Utf8ToText("一篇"));
  runner.session().SetSite(blog_->SiteAddress());
  runner.Post(rules_);
  EXPECT_TRUE(blog_->Posts().empty());
}

}  // namespace
}  // namespace ferrowick::runner
