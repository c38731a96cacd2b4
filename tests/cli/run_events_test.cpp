// ferrowick-run learns what a run did from the core's run events, not from the
// text of the log: a failure that no other test's log text shows, a run-log
// file or a history store that cannot be used, gives status 1 and is printed
// in quiet mode, with the articles counted as usual.
#include <gtest/gtest.h>

#include "cli/cli_rig.h"
#include "cli/failing_blog.h"
#include "publish/publish_rig.h"

namespace ferrowick::cli::testing {
namespace {

TEST(RunEvents, AFailureOfTheRunLogOrTheHistoryGivesOneAndIsPrintedWhenQuiet) {
  struct Case {
    std::string name;
    std::string blocked;  // made a folder in the run directory, so it cannot be a file
    std::string failure;  // what the one printed failure line starts with
  };
  for (const Case& c : std::vector<Case>{
           {"the run-log file cannot be written", "运行日志.txt", "运行日志写入失败："},
           {"the history store cannot be opened", "ferrowick.db",
            "历史记录无法打开，本次不跳过也不记录："},
       }) {
    SCOPED_TRACE(c.name);
    ScrapeRig rig;
    std::filesystem::create_directories(rig.run_directory / c.blocked / "in-the-way");
    const ChildResult result = RunProgram(rig.Args("scrape", {"--quiet"}));
    EXPECT_EQ(result.status, 1) << result.out << result.err;
    const std::vector<std::string> messages = Messages(result.out);
    ASSERT_EQ(messages.size(), 2u) << result.out;
    EXPECT_EQ(messages[0].rfind(c.failure, 0), 0u) << messages[0];
    EXPECT_GT(messages[0].size(), c.failure.size()) << "the reason follows";
    EXPECT_EQ(messages[1], "本次运行：采集 6 篇（失败 0 篇）");
  }
}

// A failure event is printed whole in quiet mode: the failed post's line and
// the reason on the line after it.
TEST(RunEvents, QuietPrintsAFailedPostWithItsReason) {
  sample_site::SiteOptions site;
  site.list_pages = 1;
  site.articles_per_page = 3;
  ScrapeRig rig(site);
  FailingBlog failing(2);
  ChildOptions options;
  options.set_env = {std::string("FERROWICK_PASSWORD=") + publish::testing::kPassword};
  const ChildResult result = RunProgram(
      rig.Args("all", {"--quiet", "--site", failing.blog().SiteAddress(), "--account", "admin"}, 1),
      options);
  EXPECT_EQ(result.status, 1) << result.err;
  const std::vector<std::string> messages = Messages(result.out);
  ASSERT_EQ(messages.size(), 3u) << result.out;
  EXPECT_EQ(messages[0], "文章发布失败：" + sample_site::ArticleTitle(1));
  EXPECT_FALSE(messages[1].empty());
  EXPECT_EQ(messages[1].rfind("文章发布失败：", 0), std::string::npos) << messages[1];
  EXPECT_EQ(messages[2], "本次运行：采集 3 篇（失败 0 篇），发布 3 篇（失败 1 篇）");
}

}  // namespace
}  // namespace ferrowick::cli::testing
