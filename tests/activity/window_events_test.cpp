// The run events as a window renders them: the activity log's lines, word for
// word, and the progress bar's steps.
#include "activity/window_events.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "support/memory_window.h"
#include "text/codecs.h"

namespace ferrowick::activity {
namespace {

using text::Message;
using text::Text;

// The messages of the log's lines, each without "[hh:mm:ss] " and CR LF.
std::vector<std::string> LogMessages(testing::MemoryWindow& window) {
  std::vector<std::string> messages;
  const std::string log = window.LogText();
  std::size_t start = 0;
  while (start < log.size()) {
    const std::size_t end = log.find("\r\n", start);
    EXPECT_NE(end, std::string::npos);
    if (end == std::string::npos) break;
    messages.push_back(text::TextToUtf8(log.substr(start + 11, end - start - 11)));
    start = end + 2;
  }
  return messages;
}

TEST(WindowEvents, EachEventWritesTheLogLinesOfItsOutcome) {
  struct Case {
    std::string name;
    std::function<void(ui::RunObserver&)> report;
    std::vector<std::string> want;
  };
  const Text title = Message("标题一");
  const Text failure = Message("711 发送请求失败!");
  for (const Case& c : std::vector<Case>{
           {"scrape started", [](ui::RunObserver& o) { o.ScrapeStarted(); }, {"任务已经开始运行"}},
           {"thread count refused",
            [](ui::RunObserver& o) { o.ThreadCountRefused(); },
            {"线程数小于0"}},
           {"page count refused",
            [](ui::RunObserver& o) { o.PageCountRefused(); },
            {"页数大于10000"}},
           {"scrape done", [](ui::RunObserver& o) { o.ScrapeDone(); }, {"程序执行完毕"}},
           {"list page failed",
            [&](ui::RunObserver& o) { o.ListPageFailed("http://a/list-2.html", failure); },
            {"列表页采集失败：http://a/list-2.html 711 发送请求失败!"}},
           {"list page fetched", [](ui::RunObserver& o) { o.ListPageFetched("http://a/"); }, {}},
           {"link found", [](ui::RunObserver& o) { o.LinkFound(1, "http://a/1.html"); }, {}},
           {"link off site",
            [](ui::RunObserver& o) { o.LinkOffSite("http://b/1.html"); },
            {"链接不在目标站点，已跳过：http://b/1.html"}},
           {"links listed", [](ui::RunObserver& o) { o.LinksListed(6); }, {"列表链接采集完毕！"}},
           {"link skipped",
            [](ui::RunObserver& o) { o.LinkSkipped("http://a/1.html"); },
            {"已采集，跳过：http://a/1.html"}},
           {"article fetched",
            [&](ui::RunObserver& o) { o.ArticleFetched(title); },
            {"正在采集内容:标题一"}},
           {"article failed: the failure on a line of its own",
            [&](ui::RunObserver& o) { o.ArticleFailed(title, failure); },
            {"正在采集内容:标题一", "711 发送请求失败!"}},
           {"run log written", [](ui::RunObserver& o) { o.RunLogWritten(); }, {}},
           {"run log failed",
            [](ui::RunObserver& o) { o.RunLogFailed("Is a directory"); },
            {"运行日志写入失败：Is a directory"}},
           {"login succeeded", [](ui::RunObserver& o) { o.LoginSucceeded(); }, {"登录成功"}},
           {"login failed: the blog's message alone",
            [](ui::RunObserver& o) { o.LoginFailed(Message("密码错误")); },
            {"密码错误"}},
           {"published",
            [&](ui::RunObserver& o) {
              o.PostDone({.result = ui::PostResult::kPublished, .title = title});
            },
            {"正在发布：标题一"}},
           {"draft",
            [&](ui::RunObserver& o) {
              o.PostDone({.result = ui::PostResult::kDraft, .title = title});
            },
            {"正在发布：标题一"}},
           {"post failed: the reason on a line of its own",
            [&](ui::RunObserver& o) {
              o.PostDone(
                  {.result = ui::PostResult::kFailed, .title = title, .reason = "parameter error"});
            },
            {"文章发布失败：标题一", "parameter error"}},
           {"not sent",
            [&](ui::RunObserver& o) {
              o.PostDone({.result = ui::PostResult::kNotSent, .title = title, .reason = "gone"});
            },
            {"文章发布失败：标题一"}},
           {"skipped",
            [&](ui::RunObserver& o) {
              o.PostDone({.result = ui::PostResult::kSkipped, .title = title});
            },
            {"已发布，跳过：标题一"}},
           {"withheld: the reason in brackets",
            [&](ui::RunObserver& o) {
              o.PostDone({.result = ui::PostResult::kWithheld,
                          .title = title,
                          .reason = Message("页面 404")});
            },
            {"跳过：标题一（页面 404）"}},
           {"scrape summary",
            [](ui::RunObserver& o) {
              o.ScrapeSummarized({.links = 9,
                                  .fetched = 4,
                                  .empty_titles = 1,
                                  .empty_contents = 2,
                                  .page_errors = 1,
                                  .download_failures = 2});
            },
            {"本次采集：链接 9，成功 4，标题为空 1，内容为空 2，页面错误 1，下载失败 2"}},
           {"scrape summary of stale rules",
            [](ui::RunObserver& o) {
              o.ScrapeSummarized({.links = 3,
                                  .empty_titles = 3,
                                  .rules_stale = true,
                                  .stale_markers = Message("标题前标记“<h1>”没有找到 3/3 篇")});
            },
            {"本次采集：链接 3，成功 0，标题为空 3，内容为空 0，页面错误 0，下载失败 0",
             "规则可能已失效：标题前标记“<h1>”没有找到 3/3 篇"}},
           {"login needed", [](ui::RunObserver& o) { o.LoginNeeded(); }, {"请先登录"}},
           {"image uploaded",
            [](ui::RunObserver& o) { o.ImageUploaded("http://a/1.png", "http://b/c/1.png"); },
            {"图片已上传：http://a/1.png → http://b/c/1.png"}},
           {"image not uploaded",
            [](ui::RunObserver& o) {
              o.ImageNotUploaded("http://a/1.png", Message("不是 jpg、png 或 gif 图片"));
            },
            {"图片未上传：http://a/1.png 不是 jpg、png 或 gif 图片"}},
           {"all posted", [](ui::RunObserver& o) { o.PostingDone(); }, {"所有文章发布完成~！"}},
           {"history not opened",
            [](ui::RunObserver& o) {
              o.HistoryFailed(ui::HistoryProblem::kOpenFailed, "disk I/O error");
            },
            {"历史记录无法打开，本次不跳过也不记录：disk I/O error"}},
           {"history not written",
            [](ui::RunObserver& o) {
              o.HistoryFailed(ui::HistoryProblem::kWriteFailed, "database is locked");
            },
            {"历史记录写入失败，本次不再记录：database is locked"}},
           {"history not read",
            [](ui::RunObserver& o) {
              o.HistoryFailed(ui::HistoryProblem::kReadFailed, "database is locked");
            },
            {"历史记录读取失败，本次不跳过：database is locked"}},
           {"posts forgotten",
            [](ui::RunObserver& o) { o.PostsForgotten(3); },
            {"已清除本站发布记录，条数：3"}},
           {"scrape ended by an exception",
            [](ui::RunObserver& o) { o.RunFailed(ui::RunKind::kScrape, "boom"); },
            {"采集任务出错:boom"}},
           {"login ended by an exception",
            [](ui::RunObserver& o) { o.RunFailed(ui::RunKind::kLogin, "boom"); },
            {"登录出错:boom"}},
           {"posting ended by an exception",
            [](ui::RunObserver& o) { o.RunFailed(ui::RunKind::kPosting, "boom"); },
            {"发布出错:boom"}},
       }) {
    SCOPED_TRACE(c.name);
    testing::MemoryWindow window;
    c.report(window.Events());
    EXPECT_EQ(LogMessages(window), c.want);
  }
}

// Stale rules go to the status label too; a healthy summary leaves it alone.
TEST(WindowEvents, StaleRulesShowInTheStatusLabel) {
  testing::MemoryWindow window;
  window.SetStatusText(Message("登录成功"));
  window.Events().ScrapeSummarized({.links = 3, .fetched = 3});
  EXPECT_EQ(window.StatusText(), Message("登录成功"));
  window.Events().ScrapeSummarized({.links = 3,
                                    .empty_contents = 3,
                                    .rules_stale = true,
                                    .stale_markers = Message("内容为空 3/3 篇")});
  EXPECT_EQ(window.StatusText(), Message("规则可能已失效：内容为空 3/3 篇"));
}

TEST(WindowEvents, TheProgressFollowsTheRowsAndHidesAtTheEnd) {
  struct Case {
    std::string name;
    std::function<void(ui::RunObserver&)> report;
    std::vector<std::pair<int, int>> want;
  };
  for (const Case& c : std::vector<Case>{
           {"a scrape of two links",
            [](ui::RunObserver& o) {
              o.ArticlesStarted(2);
              o.RowFilled(1, 2);
              o.RowFilled(2, 2);
              o.ArticlesEnded();
            },
            {{0, 2}, {1, 2}, {2, 2}, {0, 0}}},
           {"a posting of two rows",
            [](ui::RunObserver& o) {
              o.PostingStarted(2);
              o.PostDone({.result = ui::PostResult::kPublished, .done = 1, .rows = 2});
              o.PostDone({.result = ui::PostResult::kFailed, .done = 2, .rows = 2});
              o.PostingEnded();
            },
            {{0, 2}, {1, 2}, {2, 2}, {0, 0}}},
           {"a posting of no rows shows nothing before it hides",
            [](ui::RunObserver& o) {
              o.PostingStarted(0);
              o.PostingEnded();
            },
            {{0, 0}}},
       }) {
    SCOPED_TRACE(c.name);
    testing::MemoryWindow window;
    c.report(window.Events());
    EXPECT_EQ(window.Progress(), c.want);
  }
}

}  // namespace
}  // namespace ferrowick::activity
