// SIGTERM and SIGINT stop ferrowick-run as 结束采集 stops a scrape: the run
// ends at its next pause with status 143 / 130, the history holds every
// article fetched before it, and the run-log file holds every line the run
// printed.
#include <gtest/gtest.h>
#include <signal.h>

#include "cli/cli_rig.h"
#include "history/history_store.h"
#include "support/wait_until.h"

namespace ferrowick::cli::testing {
namespace {

TEST(StopSignal, EndsTheScrapeAtItsNextPauseWithTheRunLogWhole) {
  struct Case {
    int signal;
    int status;
  };
  for (const Case& c : {Case{SIGTERM, 143}, Case{SIGINT, 130}}) {
    SCOPED_TRACE(c.status);
    sample_site::SiteOptions site;
    site.list_pages = 1;
    site.articles_per_page = 200;
    site.delay_ms = 50;
    ScrapeRig rig(site);
    ChildProcess child(kProgram, rig.Args("scrape", {}, 1, 2),
                       {.unset_env = {"FERROWICK_PASSWORD"}});
    ASSERT_TRUE(ferrowick::testing::WaitUntil(
        [&] { return Count(Messages(child.Out()), "正在采集内容:") >= 3; },
        std::chrono::seconds(60)));
    child.Signal(c.signal);
    EXPECT_EQ(child.Wait(), c.status) << child.Err();
    const std::vector<std::string> messages = Messages(child.Out());
    const int fetched = Count(messages, "正在采集内容:");
    EXPECT_LT(fetched, 200);
    EXPECT_EQ(Count(messages, "程序执行完毕"), 0);
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back(),
              "本次运行：采集 " + std::to_string(fetched) + " 篇（失败 0 篇）");
    // Every printed log line (all but the summary) is in the run-log file,
    // each whole, with nothing after the last.
    const std::string out = child.Out();
    const std::string log_lines = out.substr(0, out.rfind('\n', out.size() - 2) + 1);
    std::string want;
    for (std::size_t start = 0, end; (end = log_lines.find('\n', start)) != std::string::npos;
         start = end + 1) {
      want += log_lines.substr(start, end - start) + "\r\n";
    }
    EXPECT_EQ(ReadBytes(rig.RunLog()), text::Utf8ToText(want));
    // The stop ended the downloads: far fewer than all were asked for.
    EXPECT_LT(rig.site.ArticleRequests(), 200);
    // Rows are filled in link order, so the articles printed are 1 … fetched.
    std::vector<std::string> urls;
    for (int id = 1; id <= fetched; ++id) {
      urls.push_back(rig.site.Root() + sample_site::ArticlePath(id));
    }
    history::HistoryStore store(rig.run_directory);
    const std::vector<bool> known = store.FetchedWithBody(urls);
    for (int id = 1; id <= fetched; ++id) EXPECT_TRUE(known[id - 1]) << "article " << id;
  }
}

}  // namespace
}  // namespace ferrowick::cli::testing
