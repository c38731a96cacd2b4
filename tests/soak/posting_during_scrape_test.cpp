// A posting run reading the Results table while a scrape still appends to it
// and fills it, in one process on the in-memory window: a row not filled yet
// is held back (an empty article is never posted), every post carries its
// row whole, never a torn cell, and the scrape ends with every row whole. The last article is held
// back at the site until a posting run has gone through the table, so the two
// runs overlap on every machine.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <map>
#include <string>
#include <vector>

#include "account/rule_form.h"
#include "demo-blog/demo_blog.h"
#include "publish/login.h"
#include "publish/numeric_references.h"
#include "publish/posting.h"
#include "publish/session.h"
#include "sample_site.h"
#include "scrape/scrape_job.h"
#include "scrape/shared_text.h"
#include "soak/run_helpers.h"
#include "support/memory_window.h"
#include "support/temp_dir.h"
#include "threads/thread.h"
#include "threads/thread_pool.h"

namespace ferrowick::soak {
namespace {

constexpr int kArticles = 60;
constexpr char kPassword[] = "overlap pass 7";

TEST(PostingDuringScrape, PostsRowsAsTheyStoodWhileTheScrapeFillsThem) {
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  sample_site::SiteOptions site_options;
  site_options.list_pages = 1;
  site_options.articles_per_page = kArticles;
  site_options.delay_for = [released](int id) {
    // Bounded, so a failed test never leaves the server thread waiting.
    if (id == kArticles) released.wait_for(std::chrono::seconds(30));
    return id % 3;
  };
  sample_site::SampleSite site(site_options);
  ASSERT_TRUE(site.Start(0));
  demo_blog::Options blog_options;
  blog_options.password = kPassword;
  demo_blog::DemoBlog blog(blog_options);
  ASSERT_GT(blog.Start(0), 0);

  testing::MemoryWindow window;
  PointAtSite(window, site.Root(), 1);
  window.SetFieldText(ui::kFieldThreadCount, T("4"));
  window.SetFieldText(ui::kFieldAccount, T("admin"));
  window.SetFieldText(ui::kFieldPassword, T(kPassword));
  scrape::SharedText rule(T(sample_site::kLinkRule));
  threads::Thread job_thread;
  threads::ThreadPool job_pool;
  testing::TempDir run_dir;
  scrape::ScrapeContext scrape_context{.window = &window,
                                       .run_directory = run_dir.path(),
                                       .take_rules = ferrowick::account::WindowRules(window, rule),
                                       .job_thread = &job_thread,
                                       .job_pool = &job_pool};
  publish::Session session;
  session.SetSite(T(blog.SiteAddress()));
  publish::PublishContext publish_context{.window = &window, .session = &session};
  ASSERT_TRUE(publish::RunLogin(publish_context));
  window.SelectCategory(0);

  ASSERT_TRUE(scrape::StartScrapeJob(scrape_context));
  ASSERT_TRUE(WaitUntil([&] { return window.RowCount(ui::Table::kResults) > 0; }, kRunLimit));
  // Posting runs on this thread while the scrape's threads append and fill;
  // each run's requests are rows last to first.
  std::vector<std::size_t> run_starts;
  for (int run = 0; run < 3; ++run) {
    run_starts.push_back(blog.SaveRequests().size());
    publish::RunPosting(publish_context);
    if (run == 0) release.set_value();
  }
  run_starts.push_back(blog.SaveRequests().size());
  ASSERT_TRUE(WaitUntil([&] { return Count(Messages(window.LogText()), "程序执行完毕") == 1; },
                        kRunLimit));
  ASSERT_TRUE(WaitUntil([&] { return !job_thread.IsRunning(); }, kRunLimit));

  ASSERT_EQ(window.RowCount(ui::Table::kResults), kArticles);
  const std::vector<std::vector<text::Text>> rows = window.Rows(ui::Table::kResults);
  for (int row = 0; row < kArticles; ++row) {
    EXPECT_EQ(rows[row][0], T(std::to_string(row + 1)));
    EXPECT_FALSE(rows[row][2].empty()) << "row " << row;
  }
  // One more run over the whole table gives each row's post as the blog
  // keeps it.
  const std::size_t whole_start = blog.SaveRequests().size();
  publish::RunPosting(publish_context);
  const std::vector<demo_blog::Post> requests = blog.SaveRequests();
  ASSERT_EQ(requests.size() - whole_start, static_cast<std::size_t>(kArticles));
  auto whole = [&](int row) -> const demo_blog::Post& {
    return requests[whole_start + (kArticles - 1 - row)];
  };
  // The blog keeps characters beyond the BMP as numeric references.
  for (int row = 0; row < kArticles; ++row) {
    EXPECT_EQ(whole(row).title, publish::ReferenceBeyondBmp(U(rows[row][1])));
  }
  // A row not filled yet is held back, never sent empty; every post that
  // went out is its row as the scrape filled it.
  std::map<std::string, std::string> content_of;
  for (int row = 0; row < kArticles; ++row) content_of[whole(row).title] = whole(row).content;
  for (std::size_t run = 0; run + 1 < run_starts.size(); ++run) {
    const std::size_t count = run_starts[run + 1] - run_starts[run];
    ASSERT_LE(count, static_cast<std::size_t>(kArticles));
    for (std::size_t k = 0; k < count; ++k) {
      const demo_blog::Post& post = requests[run_starts[run] + k];
      SCOPED_TRACE("run " + std::to_string(run) + ", request " + std::to_string(k));
      ASSERT_TRUE(content_of.contains(post.title)) << post.title;
      EXPECT_EQ(post.content, content_of[post.title]);
    }
  }
  bool met_an_unfilled_row = false;
  for (const std::string& message : Messages(window.LogText())) {
    met_an_unfilled_row = met_an_unfilled_row || message.starts_with("跳过：");
  }
  EXPECT_TRUE(met_an_unfilled_row);
}

}  // namespace
}  // namespace ferrowick::soak
