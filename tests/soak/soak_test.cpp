// The long run: one process scrapes 200 articles from the sample site twenty
// times and posts them to the demo blog twenty times, the activity log growing
// throughout. Memory must settle back near its level after the first round,
// no descriptor may stay open, every article must reach the blog exactly once
// per posting run, and the run-log file must hold the log as it was at the end
// of each scrape.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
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

// Under a sanitizer the resident size follows the sanitizer's own allocator
// (AddressSanitizer's quarantine, ThreadSanitizer's shadow), not the program.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define FERROWICK_SOAK_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define FERROWICK_SOAK_SANITIZED 1
#endif
#endif

namespace ferrowick::soak {
namespace {

constexpr int kRounds = 20;
constexpr int kListPages = 10;
constexpr int kArticlesPerPage = 20;
constexpr int kArticles = kListPages * kArticlesPerPage;
constexpr char kPassword[] = "soak pass 42";

struct Figures {
  std::size_t resident_first = 0;
  std::size_t resident_last = 0;
  std::size_t resident_peak = 0;
  int descriptors_before = 0;
  int descriptors_after = 0;
};

class Soak : public ::testing::Test {
 protected:
  Soak() : site_(SiteOptions()) {}

  static sample_site::SiteOptions SiteOptions() {
    sample_site::SiteOptions options;
    options.list_pages = kListPages;
    options.articles_per_page = kArticlesPerPage;
    return options;
  }

  void SetUp() override {
    ASSERT_TRUE(site_.Start(0));
    rule_.Set(T(sample_site::kLinkRule));
    context_.window = &window_;
    context_.run_directory = run_dir_.path();
    context_.take_rules = ferrowick::account::WindowRules(window_, rule_);
    context_.job_thread = &job_thread_;
    context_.job_pool = &job_pool_;
  }

  // One scrape of every article; checks the rows, the log lines it added and
  // the run-log file.
  void Scrape(int round) {
    SCOPED_TRACE("scrape " + std::to_string(round));
    const std::size_t log_before = window_.LogText().size();
    ASSERT_TRUE(scrape::StartScrapeJob(context_));
    ASSERT_TRUE(WaitUntil(
        [&] { return Count(Messages(window_.LogText()), "程序执行完毕") == round; }, kRunLimit));
    ASSERT_TRUE(WaitUntil([&] { return !job_thread_.IsRunning(); }, kRunLimit));

    ASSERT_EQ(window_.RowCount(ui::Table::kLinks), kArticles);
    ASSERT_EQ(window_.RowCount(ui::Table::kResults), kArticles);
    std::map<std::string, int> titles;
    for (int row = 0; row < kArticles; ++row) {
      ++titles[U(window_.Cell(ui::Table::kResults, row, 1))];
      EXPECT_FALSE(window_.Cell(ui::Table::kResults, row, 2).empty()) << "row " << row;
    }
    for (int id = 1; id <= kArticles; ++id) {
      EXPECT_EQ(titles[sample_site::ArticleTitle(id)], 1) << "article " << id;
    }

    const text::Text log = window_.LogText();
    const std::vector<std::string> added = Messages(std::string_view(log).substr(log_before));
    ASSERT_EQ(added.size(), static_cast<std::size_t>(kArticles + 4));
    EXPECT_EQ(added.front(), "任务已经开始运行");
    EXPECT_EQ(added[1], "列表链接采集完毕！");
    EXPECT_EQ(added[added.size() - 2], "本次采集：链接 " + std::to_string(kArticles) + "，成功 " +
                                           std::to_string(kArticles) +
                                           "，标题为空 0，内容为空 0，页面错误 0，下载失败 0");
    EXPECT_EQ(added.back(), "程序执行完毕");
    for (int id = 1; id <= kArticles; ++id) {
      EXPECT_EQ(Count(added, "正在采集内容:" + sample_site::ArticleTitle(id)), 1) << id;
    }
    // The task saved the whole log just before the job's last line.
    const std::string file = ReadFile(run_dir_.File("运行日志.txt"));
    ASSERT_TRUE(std::string_view(log).starts_with(file));
    EXPECT_EQ(Messages(std::string_view(log).substr(file.size())),
              std::vector<std::string>{"程序执行完毕"});
  }

  // A login and one posting run to a blog of its own; checks every post and
  // the log lines the run added.
  void Post(int round) {
    SCOPED_TRACE("posting " + std::to_string(round));
    demo_blog::Options options;
    options.password = kPassword;
    demo_blog::DemoBlog blog(options);
    ASSERT_GT(blog.Start(0), 0);
    publish::Session session;
    session.SetSite(T(blog.SiteAddress()));
    window_.SetFieldText(ui::kFieldAccount, T("admin"));
    window_.SetFieldText(ui::kFieldPassword, T(kPassword));
    publish::PublishContext context{.window = &window_, .session = &session};
    ASSERT_TRUE(publish::RunLogin(context));
    window_.SelectCategory(0);

    const std::size_t log_before = window_.LogText().size();
    publish::RunPosting(context);
    const std::vector<demo_blog::Post> posts = blog.Posts();
    ASSERT_EQ(posts.size(), static_cast<std::size_t>(kArticles));
    std::map<std::string, int> titles;
    for (const demo_blog::Post& post : posts) {
      ++titles[post.title];
      EXPECT_FALSE(post.content.empty()) << post.title;
      EXPECT_EQ(post.postdate, posts.front().postdate);
    }
    for (int id = 1; id <= kArticles; ++id) {
      // The blog keeps characters beyond the BMP as numeric references.
      EXPECT_EQ(titles[publish::ReferenceBeyondBmp(sample_site::ArticleTitle(id))], 1)
          << "article " << id;
    }
    const text::Text log = window_.LogText();
    const std::vector<std::string> added = Messages(std::string_view(log).substr(log_before));
    ASSERT_EQ(added.size(), static_cast<std::size_t>(kArticles + 1));
    EXPECT_EQ(added.back(), "所有文章发布完成~！");
    EXPECT_EQ(Count(added, "所有文章发布完成~！"), 1);
    // Rows go out from the last to the first, each one logged as posted.
    for (int row = kArticles - 1, k = 0; row >= 0; --row, ++k) {
      EXPECT_EQ(added[k], "正在发布：" + U(window_.Cell(ui::Table::kResults, row, 1)));
    }
  }

  testing::MemoryWindow window_;
  scrape::SharedText rule_;
  threads::Thread job_thread_;
  threads::ThreadPool job_pool_;
  testing::TempDir run_dir_;
  sample_site::SampleSite site_;
  scrape::ScrapeContext context_;
};

TEST_F(Soak, TwentyScrapesAndPostingRunsLoseNothingAndLeakNothing) {
  Figures figures;
  figures.descriptors_before = OpenDescriptors();
  for (int round = 1; round <= kRounds; ++round) {
    // Each round starts with empty tables, as a fresh window would: the
    // program never clears them, so each scrape would otherwise fetch every
    // link of every earlier run again. The log, the job thread, the pool and
    // the site stay.
    window_.ClearTables();
    PointAtSite(window_, site_.Root(), kListPages);
    Scrape(round);
    Post(round);
    if (HasFatalFailure()) return;
    const std::size_t resident = ResidentBytes();
    figures.resident_peak = std::max(figures.resident_peak, resident);
    if (round == 1) figures.resident_first = resident;
    figures.resident_last = resident;
  }
  window_.ClearTables();
  // Server threads close their side of each connection a moment after the
  // client; give them that moment.
  WaitUntil([&] { return OpenDescriptors() == figures.descriptors_before; },
            std::chrono::seconds(3));
  figures.descriptors_after = OpenDescriptors();
  figures.resident_last = ResidentBytes();

  const std::size_t log_size = window_.LogText().size();
  std::printf(
      "soak: %d rounds of %d articles; resident memory after round 1: %.1f MiB, after the last: "
      "%.1f MiB (peak between rounds %.1f MiB); log %.0f KiB; open descriptors before: %d, "
      "after: %d\n",
      kRounds, kArticles, figures.resident_first / 1048576.0, figures.resident_last / 1048576.0,
      figures.resident_peak / 1048576.0, log_size / 1024.0, figures.descriptors_before,
      figures.descriptors_after);
  EXPECT_EQ(figures.descriptors_after, figures.descriptors_before);
  EXPECT_EQ(Count(Messages(window_.LogText()), "程序执行完毕"), kRounds);
#ifndef FERROWICK_SOAK_SANITIZED
  // The log alone grows by some hundred KiB; anything that keeps a round's
  // pages, rows or posts would add megabytes per round.
  EXPECT_LE(figures.resident_last,
            figures.resident_first + figures.resident_first / 10 + (4u << 20));
#else
  // Resident size says nothing here; AddressSanitizer's leak check at exit
  // covers what was kept.
#endif
}

}  // namespace
}  // namespace ferrowick::soak
