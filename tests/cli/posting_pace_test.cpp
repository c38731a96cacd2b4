// The posting's pace through ferrowick-run: --limit N sends at most N posts a
// run and leaves the rest for the next one, --gap SECONDS spaces the posts,
// and a stop signal during a gap ends the run at once.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <string>
#include <vector>

#include "cli/cli_rig.h"
#include "demo-blog/demo_blog.h"
#include "publish/numeric_references.h"
#include "publish/publish_rig.h"
#include "support/wait_until.h"

namespace ferrowick::cli::testing {
namespace {

using publish::testing::kPassword;

ChildOptions WithPassword() {
  ChildOptions options;
  options.set_env = {std::string("FERROWICK_PASSWORD=") + kPassword};
  return options;
}

// The title of sample article `id` as the blog stores it.
std::string StoredTitle(int id) {
  return publish::ReferenceBeyondBmp(sample_site::ArticleTitle(id));
}

std::vector<std::string> Titles(const std::vector<demo_blog::Post>& posts) {
  std::vector<std::string> titles;
  for (const demo_blog::Post& post : posts) titles.push_back(post.title);
  return titles;
}

struct PaceRig {
  PaceRig() : blog(publish::testing::BlogRig::DefaultOptions()) {
    EXPECT_GT(blog.Start(0), 0);
  }
  std::vector<std::string> All(std::vector<std::string> more) const {
    more.insert(more.end(), {"--site", blog.SiteAddress(), "--account", "admin"});
    return scrape.Args("all", more);
  }
  ScrapeRig scrape;  // six articles on two list pages
  demo_blog::DemoBlog blog;
};

TEST(PostingPace, LimitSendsTheLastRowsAndEachNextAllSendsTheNextOnes) {
  PaceRig rig;
  struct Run {
    std::vector<int> posted;  // the articles this run posts, in order
    int left;                 // rows it leaves for the next run
    std::string summary;
  };
  const std::vector<Run> runs = {
      {{6, 5}, 4, "本次运行：采集 6 篇（失败 0 篇），发布 2 篇（失败 0 篇，留待下次 4 篇）"},
      // The rows left are fetched again, the others are not.
      {{4, 3}, 2,
       "本次运行：采集 4 篇（失败 0 篇，已采集跳过 2 篇），发布 2 篇（失败 0 篇，留待下次 2 篇）"},
      // The last two fill the limit exactly: nothing is left.
      {{2, 1}, 0, "本次运行：采集 2 篇（失败 0 篇，已采集跳过 4 篇），发布 2 篇（失败 0 篇）"},
  };
  std::vector<std::string> want;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    SCOPED_TRACE(i);
    const ChildResult run = RunProgram(rig.All({"--limit", "2"}), WithPassword());
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> messages = Messages(run.out);
    EXPECT_EQ(Count(messages, "正在发布："), 2);
    EXPECT_EQ(Count(messages, "本次已达上限，留待下次："), runs[i].left > 0 ? 1 : 0);
    if (runs[i].left > 0) {
      EXPECT_EQ(Count(messages, "本次已达上限，留待下次：" + std::to_string(runs[i].left) + " 篇"),
                1);
    }
    EXPECT_EQ(messages.back(), runs[i].summary);
    for (int id : runs[i].posted) want.push_back(StoredTitle(id));
    EXPECT_EQ(Titles(rig.blog.Posts()), want);
  }
}

TEST(PostingPace, WithoutGapOrLimitEveryRowIsPostedAsBefore) {
  for (const std::vector<std::string>& pace :
       {std::vector<std::string>{}, std::vector<std::string>{"--gap", "0", "--limit", "0"}}) {
    SCOPED_TRACE(pace.size());
    PaceRig rig;
    const ChildResult run = RunProgram(rig.All(pace), WithPassword());
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> messages = Messages(run.out);
    EXPECT_EQ(Count(messages, "正在发布："), 6);
    EXPECT_EQ(Count(messages, "本次已达上限"), 0);
    EXPECT_EQ(messages.back(), "本次运行：采集 6 篇（失败 0 篇），发布 6 篇（失败 0 篇）");
    std::vector<std::string> want;
    for (int id = 6; id >= 1; --id) want.push_back(StoredTitle(id));
    EXPECT_EQ(Titles(rig.blog.Posts()), want);
  }
}

TEST(PostingPace, GapSpacesThePostsByAtLeastItsSeconds) {
  PaceRig rig;
  const ChildResult run = RunProgram(rig.All({"--gap", "1", "--limit", "3"}), WithPassword());
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<demo_blog::Post> posts = rig.blog.Posts();
  ASSERT_EQ(posts.size(), 3u);
  for (std::size_t i = 1; i < posts.size(); ++i) {
    EXPECT_GE(posts[i].arrived - posts[i - 1].arrived, std::chrono::seconds(1)) << i;
  }
}

TEST(PostingPace, AStopSignalDuringAGapEndsTheRunThereWith143) {
  PaceRig rig;
  ChildProcess child(kProgram, rig.All({"--gap", "600"}), WithPassword());
  ASSERT_TRUE(ferrowick::testing::WaitUntil(
      [&] { return Count(Messages(child.Out()), "正在发布：") >= 1; }, std::chrono::seconds(60)));
  const auto signalled = std::chrono::steady_clock::now();
  child.Signal(SIGTERM);
  EXPECT_EQ(child.Wait(), 143) << child.Err();
  // Ended well within the gap of ten minutes.
  EXPECT_LT(std::chrono::steady_clock::now() - signalled, std::chrono::seconds(60));
  EXPECT_EQ(rig.blog.Posts().size(), 1u);
}

}  // namespace
}  // namespace ferrowick::cli::testing
