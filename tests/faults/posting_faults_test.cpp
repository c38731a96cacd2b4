// Posting runs that meet a failing blog: killed in the middle of a run, a post
// that never gets an answer, a blog that answers 500 to every post. Each run
// logs one line per row, from the last row to the first (a failed row followed
// by the line with its reason), and its closing line, and the same window then
// posts to a healthy blog as usual.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "demo-blog/demo_blog.h"
#include "publish/login.h"
#include "publish/posting.h"
#include "publish/session.h"
#include "soak/run_helpers.h"
#include "support/memory_window.h"

namespace ferrowick::soak {
namespace {

constexpr char kPassword[] = "fault pass 7";
constexpr char kPosted[] = "正在发布：";
constexpr char kFailed[] = "文章发布失败：";
constexpr char kAllPosted[] = "所有文章发布完成~！";
constexpr int kRows = 8;

std::string Title(int row) { return "故障测试文章 " + std::to_string(row + 1); }

demo_blog::Options BlogOptions() {
  demo_blog::Options options;
  options.password = kPassword;
  return options;
}

class PostingFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    window_.SetFieldText(ui::kFieldAccount, T("admin"));
    window_.SetFieldText(ui::kFieldPassword, T(kPassword));
    for (int row = 0; row < kRows; ++row) {
      window_.AppendRow(ui::Table::kResults);
      window_.SetCell(ui::Table::kResults, row, 0, T(std::to_string(row + 1)));
      window_.SetCell(ui::Table::kResults, row, 1, T(Title(row)));
      window_.SetCell(ui::Table::kResults, row, 2, T("<p>正文 " + std::to_string(row) + "</p>"));
    }
  }

  // Logs in to `blog` and selects its first category.
  void Login(demo_blog::DemoBlog& blog) {
    session_.SetSite(T(blog.SiteAddress()));
    ASSERT_TRUE(publish::RunLogin(context_));
    window_.SelectCategory(0);
  }

  // One posting run on a thread of its own, bounded by `limit`; the messages
  // it logged.
  std::vector<std::string> Post(std::chrono::seconds limit = std::chrono::seconds(30)) {
    const std::size_t before = window_.LogText().size();
    std::atomic<bool> done{false};
    std::thread run([&] {
      publish::RunPosting(context_);
      done = true;
    });
    const bool ended = WaitUntil([&] { return done.load(); }, limit);
    EXPECT_TRUE(ended) << "the posting run did not end within the limit";
    if (!ended) std::abort();  // a hang: nothing more to learn here
    run.join();
    return Messages(std::string_view(window_.LogText()).substr(before));
  }

  // Each row once, from the last to the first: posted while `posted(row)`,
  // failed otherwise, a failure followed by `reason`; then the closing line.
  static std::vector<std::string> Expected(const std::function<bool(int row)>& posted,
                                           const std::string& reason = "") {
    std::vector<std::string> lines;
    for (int row = kRows - 1; row >= 0; --row) {
      lines.push_back((posted(row) ? kPosted : kFailed) + Title(row));
      if (!posted(row)) lines.push_back(reason);
    }
    lines.push_back(kAllPosted);
    return lines;
  }

  // A fresh blog takes every row: the window and session still work.
  void ExpectHealthyRunWorks() {
    demo_blog::DemoBlog blog(BlogOptions());
    ASSERT_GT(blog.Start(0), 0);
    Login(blog);
    EXPECT_EQ(Post(), Expected([](int) { return true; }));
    EXPECT_EQ(blog.Posts().size(), static_cast<std::size_t>(kRows));
  }

  testing::MemoryWindow window_;
  publish::Session session_;
  publish::PublishContext context_{.window = &window_, .session = &session_};
};

TEST_F(PostingFaults, BlogKilledMidRunFailsTheRestAndEnds) {
  constexpr int kBeforeKill = 3;
  // The blog goes away from inside its third save: the listening socket is
  // closed before that post is answered, so no later post can reach it,
  // however fast the run goes on.
  std::atomic<int> saves{0};
  demo_blog::DemoBlog* serving = nullptr;
  demo_blog::Options options = BlogOptions();
  options.on_save = [&](const demo_blog::Post&) {
    if (++saves == kBeforeKill) serving->StopListening();
  };
  demo_blog::DemoBlog blog(options);
  serving = &blog;
  ASSERT_GT(blog.Start(0), 0);
  Login(blog);
  const std::vector<std::string> lines = Post();
  blog.Stop();

  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), kAllPosted);
  // From the last row down: posted ones first, then only failures, each row
  // exactly once in order, each failure followed by the transport's reason.
  int posted = 0;
  bool failing = false;
  std::size_t at = 0;
  for (int k = 0; k < kRows; ++k) {
    const std::string title = Title(kRows - 1 - k);
    ASSERT_LT(at, lines.size());
    if (lines[at] == kPosted + title) {
      EXPECT_FALSE(failing) << "a post succeeded after the blog was gone: " << lines[at];
      ++posted;
      ++at;
    } else {
      EXPECT_EQ(lines[at], kFailed + title);
      ASSERT_LT(at + 1, lines.size());
      EXPECT_EQ(lines[at + 1].rfind("71", 0), 0u) << lines[at + 1];
      failing = true;
      at += 2;
    }
  }
  EXPECT_EQ(at + 1, lines.size());
  EXPECT_GE(posted, kBeforeKill - 1);  // the third may be cut off before its answer
  EXPECT_LE(posted, kBeforeKill);
  EXPECT_GE(blog.Posts().size(), static_cast<std::size_t>(posted));
  ExpectHealthyRunWorks();
}

// A post that gets no answer: the blog records it and then holds the
// connection for 30 s. The COM request's limit (15 s, the posting run leaves
// its timeout out) fails that post, and the run goes on with the next row.
TEST_F(PostingFaults, StalledPostEndsAtTheTimeLimit) {
  std::mutex mutex;
  std::condition_variable release;
  bool released = false;
  int saves = 0;
  demo_blog::Options options = BlogOptions();
  options.on_save = [&](const demo_blog::Post&) {
    std::unique_lock lock(mutex);
    if (++saves == 2) release.wait_for(lock, std::chrono::seconds(30), [&] { return released; });
  };
  demo_blog::DemoBlog blog(options);
  ASSERT_GT(blog.Start(0), 0);
  Login(blog);
  const auto start = std::chrono::steady_clock::now();
  const std::vector<std::string> lines = Post(std::chrono::seconds(60));
  const auto seconds =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start);
  std::printf("stalled post: the run ended after %lld s\n",
              static_cast<long long>(seconds.count()));
  {
    std::lock_guard lock(mutex);
    released = true;
  }
  release.notify_all();
  // The second post is row kRows - 2.
  EXPECT_EQ(lines, Expected([](int row) { return row != kRows - 2; }, "712 服务器未响应!"));
  EXPECT_GE(seconds.count(), 14);
  ExpectHealthyRunWorks();
}

TEST_F(PostingFaults, BlogAnswering500ToEveryPostFailsEachRowOnce) {
  demo_blog::Options options = BlogOptions();
  options.save_status = 500;
  demo_blog::DemoBlog blog(options);
  ASSERT_GT(blog.Start(0), 0);
  Login(blog);
  // The demo blog's answer is an error box of its own; its message is the reason.
  EXPECT_EQ(Post(), Expected([](int) { return false; }, "demo blog: the save page answers 500"));
  EXPECT_EQ(blog.SaveRequests().size(), static_cast<std::size_t>(kRows));
  EXPECT_TRUE(blog.Posts().empty());
  for (const demo_blog::Post& request : blog.SaveRequests()) EXPECT_EQ(request.answer_status, 500);
  ExpectHealthyRunWorks();
}

}  // namespace
}  // namespace ferrowick::soak
