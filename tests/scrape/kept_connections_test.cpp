// Scrape runs whose download threads keep their connections to the source
// site open: one connection per download thread for a whole run, the same
// tables, log and run-log file as with a connection per request, every
// article from servers that close, reset or refuse to keep connections, and
// over https only with the site's certificate trusted.
#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "http/transport.h"
#include "scrape/download_connections.h"
#include "scrape/fetch.h"
#include "scrape/scrape_job.h"
#include "scrape_rig.h"
#include "support/raw_server.h"

namespace ferrowick::scrape {
namespace {

using namespace ferrowick::scrape::testing;
using ferrowick::testing::HttpResponse;
using ferrowick::testing::RawConnection;
using ferrowick::testing::RawServer;
using ferrowick::testing::RecordedRequest;
using ui::Table;

constexpr int kArticles = 24;

sample_site::SiteOptions Articles(int delay_ms = 0) {
  sample_site::SiteOptions options;
  options.list_pages = 1;
  options.articles_per_page = kArticles;
  options.delay_ms = delay_ms;
  return options;
}

struct RunOutput {
  std::vector<std::vector<text::Text>> links, results;
  std::vector<text::Text> log, run_log_file;
};

// Runs one scrape job to its last line with `threads` download threads.
RunOutput RunJob(ScrapeRig& rig, int threads, const std::string& root) {
  rig.window.SetFieldText(ui::kFieldThreadCount, std::to_string(threads));
  EXPECT_TRUE(StartScrapeJob(rig.context));
  EXPECT_TRUE(WaitUntil([&] { return CountMessages(rig.window, text::Message(kJobDone)) == 1; },
                        std::chrono::seconds(60)));
  // Each run has a server of its own: its address is written as "ROOT".
  auto rows = [&](Table table) {
    auto rows = rig.window.Rows(table);
    for (auto& row : rows) {
      for (auto& cell : row) {
        for (size_t at = cell.find(root); at != std::string::npos; at = cell.find(root, at)) {
          cell.replace(at, root.size(), "ROOT");
        }
      }
    }
    return rows;
  };
  RunOutput out;
  out.links = rows(Table::kLinks);
  out.results = rows(Table::kResults);
  out.log = LogMessages(rig.window);
  out.run_log_file = MessagesOf(ReadFile(rig.run_dir.path() / "运行日志.txt"));
  return out;
}

void ExpectEveryArticle(const RunOutput& out) {
  ASSERT_EQ(out.results.size(), static_cast<size_t>(kArticles));
  for (int j = 1; j <= kArticles; ++j) {
    EXPECT_EQ(out.results[j - 1][0], std::to_string(j));
    EXPECT_EQ(out.results[j - 1][1], T(sample_site::ArticleTitle(j))) << "article " << j;
    EXPECT_FALSE(out.results[j - 1][2].empty()) << "article " << j;
  }
}

TEST(KeptConnections, OneConnectionPerDownloadThreadForAWholeRun) {
  for (int threads : {1, 5}) {
    SCOPED_TRACE("thread count " + std::to_string(threads));
    // A pause per article, so that every helper has an article to download.
    ScrapeRig rig(Articles(threads > 1 ? 20 : 0));
    ExpectEveryArticle(RunJob(rig, threads, rig.site.Root()));
    EXPECT_EQ(rig.site.ListRequests() + rig.site.ArticleRequests(), 1 + kArticles);
    EXPECT_EQ(rig.site.Connections(), threads);
  }
}

// One thread that stays, as a helper's pool worker does, running what it is
// handed one at a time.
class StayingThread {
 public:
  StayingThread() : thread_([this] { Serve(); }) {}
  ~StayingThread() {
    Run(nullptr);
    thread_.join();
  }
  // Runs `work` there and waits for it; null ends the thread.
  void Run(std::function<void()> work) {
    std::unique_lock lock(mutex_);
    work_ = std::move(work);
    handed_ = true;
    changed_.notify_all();
    changed_.wait(lock, [this] { return !handed_; });
  }

 private:
  void Serve() {
    for (;;) {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [this] { return handed_; });
      std::function<void()> work = std::move(work_);
      if (work) work();
      handed_ = false;
      changed_.notify_all();
      if (!work) return;
    }
  }
  std::mutex mutex_;
  std::condition_variable changed_;
  std::function<void()> work_;
  bool handed_ = false;
  std::thread thread_;
};

// A thread that lets go of its handle closes its connection there and then:
// its next download opens a new one, while another thread's download still
// goes over the connection that thread kept. Letting go twice, or on a
// thread that never downloaded, changes nothing.
TEST(KeptConnections, AThreadLettingGoOfItsHandleClosesOnlyItsOwnConnection) {
  ScrapeRig rig(Articles());
  const std::string article = rig.site.Root() + "/news/article-1.html";
  DownloadConnections connections;
  auto download = [&] { EXPECT_FALSE(FetchArticle(article, {}, &connections).page.empty()); };
  StayingThread other;
  download();
  other.Run(download);
  EXPECT_EQ(rig.site.Connections(), 2);
  connections.ReleaseThisThread();
  connections.ReleaseThisThread();
  std::thread([&] { connections.ReleaseThisThread(); }).join();
  other.Run(download);
  EXPECT_EQ(rig.site.Connections(), 2);  // the other thread's connection was kept
  download();
  EXPECT_EQ(rig.site.Connections(), 3);  // this thread's was closed
  other.Run([&] { connections.ReleaseThisThread(); });
  other.Run(download);
  EXPECT_EQ(rig.site.Connections(), 4);
}

TEST(KeptConnections, OutputsAreThoseOfAConnectionPerRequest) {
  ScrapeRig fresh(Articles(5));
  fresh.context.keep_connections = false;
  const RunOutput one_each = RunJob(fresh, 5, fresh.site.Root());
  EXPECT_EQ(fresh.site.Connections(), 1 + kArticles);

  ScrapeRig kept(Articles(5));
  const RunOutput reused = RunJob(kept, 5, kept.site.Root());
  EXPECT_EQ(kept.site.Connections(), 5);

  ExpectEveryArticle(reused);
  EXPECT_EQ(reused.links, one_each.links);
  EXPECT_EQ(reused.results, one_each.results);
  EXPECT_EQ(reused.log, one_each.log);
  EXPECT_EQ(reused.run_log_file, one_each.run_log_file);
}

// The sample site's pages, for a raw server: the list page and the articles,
// each in its own charset; anything else is a 404.
std::string SamplePage(const RecordedRequest& request) {
  static const std::regex article(R"(GET /news/article-(\d+)\.html HTTP/1\.1)");
  const sample_site::SiteOptions options = Articles();
  std::smatch match;
  if (request.request_line == "GET /news/list.html HTTP/1.1") {
    return HttpResponse(200, "OK", {"Content-Type: text/html; charset=utf-8"},
                        sample_site::ListPage(1, options));
  }
  if (std::regex_match(request.request_line, match, article)) {
    const int id = std::stoi(match[1].str());
    return HttpResponse(200, "OK",
                        {sample_site::IsGbkArticle(id) ? "Content-Type: text/html; charset=gbk"
                                                       : "Content-Type: text/html; charset=utf-8"},
                        sample_site::ArticlePage(id, options));
  }
  return HttpResponse(404, "Not Found");
}

TEST(KeptConnections, ServersThatEndConnectionsStillGiveEveryArticle) {
  struct Case {
    const char* name;
    RawServer::Handler handler;  // null: the sample site answering "Connection: close"
  };
  const Case cases[] = {
      {"the sample site answers Connection: close", nullptr},
      {"the server closes after each answer, without saying so",
       [](const RecordedRequest& request, RawConnection& connection) {
         connection.Send(SamplePage(request));
         connection.Close();
       }},
      {"the server resets a kept connection when its next request comes",
       [](const RecordedRequest& request, RawConnection& connection) {
         // The raw server serves each connection on a thread of its own, so
         // this counts the requests of one connection.
         thread_local int answered = 0;
         if (answered++ > 0) {
           connection.Reset();
           return;
         }
         connection.Send(SamplePage(request));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sample_site::SiteOptions options = Articles();
    options.connection_close = true;
    ScrapeRig rig(options);
    std::unique_ptr<RawServer> raw;
    std::string root = rig.site.Root();
    if (c.handler) {
      raw = std::make_unique<RawServer>(c.handler);
      root = "http://127.0.0.1:" + std::to_string(raw->port());
      rig.PointAt(root);
    }
    const RunOutput out = RunJob(rig, 3, root);
    ExpectEveryArticle(out);
    const int connections = raw ? raw->connections() : rig.site.Connections();
    EXPECT_GE(connections, 1 + kArticles);
    for (const text::Text& line : out.log) EXPECT_EQ(line.find("711"), std::string::npos) << line;
  }
}

// Trusts the site's certificate while it lives, and nothing of its own after.
struct Trust {
  explicit Trust(const std::string& pem) { http::transport::SetTrustedCertificates(pem); }
  ~Trust() { http::transport::SetTrustedCertificates(""); }
};

TEST(KeptConnections, HttpsGivesEveryArticleOverOneConnectionPerThread) {
  sample_site::SiteOptions options = Articles(10);
  options.tls = true;
  ScrapeRig rig(options);
  ASSERT_FALSE(rig.site.CertificateFile().empty());
  ASSERT_TRUE(rig.site.Root().starts_with("https://"));
  Trust trust(rig.site.CertificateFile());
  ExpectEveryArticle(RunJob(rig, 4, rig.site.Root()));
  EXPECT_EQ(rig.site.Connections(), 4);
}

TEST(KeptConnections, NewHttpsConnectionsResumeTheThreadsTlsSession) {
  sample_site::SiteOptions options = Articles();
  options.tls = true;
  options.connection_close = true;
  ScrapeRig rig(options);
  Trust trust(rig.site.CertificateFile());
  ExpectEveryArticle(RunJob(rig, 2, rig.site.Root()));
  EXPECT_EQ(rig.site.Connections(), 1 + kArticles);
  EXPECT_GT(rig.site.ResumedHandshakes(), 0);
}

TEST(KeptConnections, AnUntrustedCertificateFailsEveryArticleWithItsNumberedText) {
  sample_site::SiteOptions options = Articles();
  options.tls = true;
  ScrapeRig rig(options);
  http::transport::SetTrustedCertificates("");  // the system's authorities only
  const RunOutput out = RunJob(rig, 3, rig.site.Root());
  EXPECT_EQ(rig.site.ListRequests() + rig.site.ArticleRequests(), 0);
  // The list page failed too: no links, so no articles either.
  EXPECT_TRUE(out.links.empty());

  // With the links already in the table, each article fails on its own line.
  for (int j = 1; j <= 3; ++j) {
    const int row = rig.window.AppendRow(Table::kLinks);
    rig.window.SetCell(Table::kLinks, row, 1, rig.site.Root() + sample_site::ArticlePath(j));
  }
  rig.window.SetFieldText(ui::kFieldTarget, rig.site.Root() + "/none.html");
  ASSERT_TRUE(StartScrapeJob(rig.context));
  ASSERT_TRUE(WaitUntil([&] { return CountMessages(rig.window, text::Message(kJobDone)) == 2; }));
  const auto results = rig.window.Rows(Table::kResults);
  ASSERT_EQ(results.size(), 3u);
  for (const auto& row : results) EXPECT_EQ(row[1], "");
  EXPECT_EQ(CountMessages(rig.window, T("711 发送请求失败!")), 3);
}

}  // namespace
}  // namespace ferrowick::scrape
