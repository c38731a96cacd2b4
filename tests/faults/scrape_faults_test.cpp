// Scrape runs that meet a failing source site: killed mid-run, a connection
// reset in the middle of an article's body, an article that never answers.
// Each run ends with its defined log lines, one row per link, and the same
// window then scrapes a healthy site as usual.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "account/rule_form.h"
#include "sample_site.h"
#include "scrape/scrape_job.h"
#include "scrape/shared_text.h"
#include "soak/run_helpers.h"
#include "support/memory_window.h"
#include "support/raw_server.h"
#include "support/temp_dir.h"
#include "threads/thread.h"
#include "threads/thread_pool.h"

namespace ferrowick::soak {
namespace {

using sample_site::ArticleTitle;
using ui::Table;

constexpr char kArticleLine[] = "正在采集内容:";
constexpr char kJobDone[] = "程序执行完毕";

class ScrapeFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    rule_.Set(T(sample_site::kLinkRule));
    context_ = {.window = &window_,
                .run_directory = run_dir_.path(),
                .take_rules = ferrowick::account::WindowRules(window_, rule_),
                .job_thread = &job_thread_,
                .job_pool = &job_pool_};
  }

  // Starts a run and waits for its last line (within `limit`) and the job
  // thread's end; the messages it logged.
  std::vector<std::string> RunToEnd(std::chrono::seconds limit = std::chrono::seconds(20)) {
    const std::size_t before = window_.LogText().size();
    const int done_before = Count(Messages(window_.LogText()), kJobDone);
    EXPECT_TRUE(scrape::StartScrapeJob(context_));
    EXPECT_TRUE(WaitUntil(
        [&] { return Count(Messages(window_.LogText()), kJobDone) == done_before + 1; }, limit));
    EXPECT_TRUE(WaitUntil([&] { return !job_thread_.IsRunning(); }, std::chrono::seconds(5)));
    return Messages(std::string_view(window_.LogText()).substr(before));
  }

  // The run-log file holds the log as it was before the job's last line.
  void ExpectRunLogMatches() {
    const std::string file = ReadFile(run_dir_.File("运行日志.txt"));
    const text::Text log = window_.LogText();
    ASSERT_TRUE(std::string_view(log).starts_with(file));
    EXPECT_EQ(Messages(std::string_view(log).substr(file.size())),
              std::vector<std::string>{kJobDone});
  }

  // A run against a healthy site of `articles` articles appends one titled
  // row for each of them: the window still works after the fault.
  void ExpectHealthyRunWorks(int articles) {
    sample_site::SiteOptions options;
    options.list_pages = 1;
    options.articles_per_page = articles;
    sample_site::SampleSite site(options);
    ASSERT_TRUE(site.Start(0));
    PointAtSite(window_, site.Root(), 1);
    const std::vector<std::string> lines = RunToEnd();
    for (int id = 1; id <= articles; ++id) {
      EXPECT_EQ(Count(lines, kArticleLine + ArticleTitle(id)), 1) << "article " << id;
    }
    EXPECT_EQ(lines.back(), kJobDone);
  }

  testing::MemoryWindow window_;
  scrape::SharedText rule_;
  threads::Thread job_thread_;
  threads::ThreadPool job_pool_;
  testing::TempDir run_dir_;
  scrape::ScrapeContext context_;
};

TEST_F(ScrapeFaults, SiteKilledMidScrapeLeavesEmptyRowsForTheRest) {
  constexpr int kArticles = 30;
  sample_site::SiteOptions options;
  options.list_pages = 1;
  options.articles_per_page = kArticles;
  options.delay_ms = 100;  // about 600 ms for all, five at a time
  auto site = std::make_unique<sample_site::SampleSite>(options);
  ASSERT_TRUE(site->Start(0));
  PointAtSite(window_, site->Root(), 1);
  const std::size_t before = window_.LogText().size();
  ASSERT_TRUE(scrape::StartScrapeJob(context_));
  ASSERT_TRUE(WaitUntil(
      [&] {
        int titled = 0;
        for (const auto& m : Messages(std::string_view(window_.LogText()).substr(before))) {
          titled += m.starts_with(kArticleLine) && m.size() > std::string(kArticleLine).size();
        }
        return titled >= 4;
      },
      kRunLimit));
  site.reset();  // killed: the listening socket and every connection close
  ASSERT_TRUE(WaitUntil([&] { return Count(Messages(window_.LogText()), kJobDone) == 1; },
                        std::chrono::seconds(20)));
  ASSERT_TRUE(WaitUntil([&] { return !job_thread_.IsRunning(); }, kRunLimit));

  const std::vector<std::string> lines =
      Messages(std::string_view(window_.LogText()).substr(before));
  EXPECT_EQ(lines[0], "任务已经开始运行");
  EXPECT_EQ(lines[1], "列表链接采集完毕！");
  EXPECT_EQ(lines.back(), kJobDone);
  // Each article line names an article at most once or, for a download that
  // failed, nothing at all; a failed download's line is followed by its
  // numbered failure text; the rows match the lines.
  std::set<std::string> titled;
  int empty = 0, failures = 0;
  // The summary line stands between the articles' lines and the job's last.
  ASSERT_GE(lines.size(), 4u);
  const std::size_t summary = lines.size() - 2;
  EXPECT_TRUE(lines[summary].starts_with("本次采集：链接 " + std::to_string(kArticles) + "，"))
      << lines[summary];
  for (std::size_t i = 2; i < summary; ++i) {
    ASSERT_TRUE(lines[i].starts_with(kArticleLine)) << lines[i];
    const std::string title = lines[i].substr(std::string(kArticleLine).size());
    const bool failed = i + 1 < summary && lines[i + 1].starts_with("71");
    if (failed) ++failures;
    if (title.empty()) {
      ++empty;
      EXPECT_TRUE(failed) << "line " << i;
    } else {
      EXPECT_TRUE(titled.insert(title).second) << title;
    }
    if (failed) ++i;
  }
  EXPECT_EQ(lines.size(), static_cast<std::size_t>(kArticles + 4 + failures));
  EXPECT_GE(titled.size(), 4u);
  EXPECT_GE(empty, 1);
  ASSERT_EQ(window_.RowCount(Table::kResults), kArticles);
  int empty_rows = 0;
  for (int row = 0; row < kArticles; ++row) {
    const bool no_title = window_.Cell(Table::kResults, row, 1).empty();
    empty_rows += no_title;
    if (no_title) {
      EXPECT_TRUE(window_.Cell(Table::kResults, row, 2).empty()) << "row " << row;
    }
  }
  EXPECT_EQ(empty_rows, empty);
  ExpectRunLogMatches();
  // The old links now point at a dead port; the next run visits them too
  // (the tables are never cleared) and then the new site's articles.
  ExpectHealthyRunWorks(3);
}

// A source site on a raw server: the first list page links articles 1 to 3;
// `article` answers each article request.
std::unique_ptr<testing::RawServer> RawSite(
    std::function<void(int id, const std::string& page, testing::RawConnection&)> article) {
  sample_site::SiteOptions options;
  options.list_pages = 1;
  options.articles_per_page = 3;
  return std::make_unique<testing::RawServer>(
      [options, article](const testing::RecordedRequest& request,
                         testing::RawConnection& connection) {
        const std::string& line = request.request_line;
        if (line.starts_with("GET /news/list")) {
          connection.Send(testing::HttpResponse(200, "OK", {"Content-Type: text/html"},
                                                sample_site::ListPage(1, options)));
          return;
        }
        const std::size_t at = line.find("/news/article-");
        if (at == std::string::npos) {
          connection.Send(testing::HttpResponse(404, "Not Found"));
          return;
        }
        const int id = std::atoi(line.c_str() + at + 14);
        article(id, sample_site::ArticlePage(id, options), connection);
      });
}

TEST_F(ScrapeFaults, ConnectionResetMidBodyKeepsWhatArrived) {
  struct Case {
    const char* name;
    std::string cut_before;  // the body is cut just before this text
    bool title_arrives;
  };
  const std::vector<Case> cases = {
      {"cut before the title", "<h1 class=\"article-title\">", false},
      {"cut inside the content", "<p>正文结束。</p>", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto site = RawSite([&c](int id, const std::string& page, testing::RawConnection& connection) {
      if (id != 2) {
        connection.Send(testing::HttpResponse(200, "OK", {}, page));
        return;
      }
      // The page of article 2 is UTF-8, so the marker is found as written.
      const std::size_t cut = page.find(c.cut_before);
      connection.Send("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(page.size()) +
                      "\r\n\r\n" + page.substr(0, cut == std::string::npos ? 100 : cut));
      connection.Sleep(300);  // let the client take the bytes before the reset
      connection.Reset();
    });
    PointAtSite(window_, "http://127.0.0.1:" + std::to_string(site->port()), 1);
    const int rows_before = window_.RowCount(Table::kResults);
    const std::vector<std::string> lines = RunToEnd();
    // The broken-off body of article 2 adds its failure text after its line,
    // and so does each earlier row, whose site is gone.
    // The summary line comes before the job's last.
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(rows_before + 3 + 3 + 1 + rows_before + 1));
    EXPECT_EQ(lines[lines.size() - 2].rfind("本次采集：", 0), 0u) << lines[lines.size() - 2];
    EXPECT_EQ(Count(lines, "713 读取数据失败!"), 1);
    EXPECT_EQ(Count(lines, "711 发送请求失败!"), rows_before);
    EXPECT_EQ(lines.back(), kJobDone);
    // The rows of this run's own three links are the last three.
    const int row = window_.RowCount(Table::kResults) - 2;  // article 2
    const std::string title = U(window_.Cell(Table::kResults, row, 1));
    const std::string content = U(window_.Cell(Table::kResults, row, 2));
    if (c.title_arrives) {
      EXPECT_EQ(title, ArticleTitle(2));
      EXPECT_EQ(content.find("正文结束"), std::string::npos) << content;
      EXPECT_EQ(Count(lines, kArticleLine + ArticleTitle(2)), 1);
    } else {
      EXPECT_EQ(title, "");
      EXPECT_EQ(content, "");
      EXPECT_GE(Count(lines, kArticleLine), 1);
    }
    EXPECT_EQ(U(window_.Cell(Table::kResults, row - 1, 1)), ArticleTitle(1));
    EXPECT_EQ(U(window_.Cell(Table::kResults, row + 1, 1)), ArticleTitle(3));
    EXPECT_NE(U(window_.Cell(Table::kResults, row + 1, 2)).find("这是第3篇示例文章的正文"),
              std::string::npos);
    ExpectRunLogMatches();
  }
  ExpectHealthyRunWorks(2);
}

// An article whose server takes the request and then says nothing for 35 s:
// the Web request's 30 s limit (the scrape leaves its timeout out, so 30 s is
// also the smallest) ends that download, and the run goes on.
TEST_F(ScrapeFaults, StalledArticleEndsAtTheTimeLimit) {
  auto site = RawSite([](int id, const std::string& page, testing::RawConnection& connection) {
    if (id == 2) {
      connection.Sleep(35000);  // returns at once when the server stops
      connection.Close();
      return;
    }
    connection.Send(testing::HttpResponse(200, "OK", {}, page));
  });
  window_.SetFieldText(ui::kFieldThreadCount, T("1"));
  PointAtSite(window_, "http://127.0.0.1:" + std::to_string(site->port()), 1);
  const auto start = std::chrono::steady_clock::now();
  const std::vector<std::string> lines = RunToEnd(std::chrono::seconds(60));
  const auto seconds =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start);
  std::printf("stalled article: the run ended after %lld s\n",
              static_cast<long long>(seconds.count()));
  EXPECT_EQ(lines, (std::vector<std::string>{"任务已经开始运行", "列表链接采集完毕！",
                                             kArticleLine + ArticleTitle(1), kArticleLine,
                                             "712 服务器未响应!", kArticleLine + ArticleTitle(3),
                                             "本次采集：链接 3，成功 2，标题为空 0，内容为空 0，"
                                             "页面错误 0，下载失败 1",
                                             kJobDone}));
  EXPECT_EQ(window_.Cell(Table::kResults, 1, 1), "");
  ExpectRunLogMatches();
}

}  // namespace
}  // namespace ferrowick::soak
