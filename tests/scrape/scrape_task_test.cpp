// The Scrape task end to end against the sample site on loopback, driven
// through the in-memory window.
#include "scrape/scrape_task.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "scrape_rig.h"
#include "support/file_size_limit.h"

namespace ferrowick::scrape {
namespace {

using namespace ferrowick::scrape::testing;
using sample_site::ArticleContent;
using sample_site::ArticlePath;
using sample_site::ArticleTitle;
using ui::Table;

// The content of article `id` after both rewrites, spelled out from the
// spellings the sample site uses.
text::Text ExpectedContent(int id, const sample_site::SiteOptions& options,
                           const std::string& root) {
  // Starts from the content as the site serves it, so a change to the sample article carries over
  // to the expected text.
  std::string content = ArticleContent(id, options);
  auto replace = [&content](const std::string& from, const std::string& to) {
    // The search goes on behind the inserted text. The new text can contain the old one, as root +
    // "/plus/download.php" does, and a search from the same place would find it again without end.
    for (size_t at = content.find(from); at != std::string::npos;
         at = content.find(from, at + to.size())) {
      content.replace(at, from.size(), to);
    }
  };
  // The lower-case spelling has to go first. The next call writes lower-case paths that already
  // carry the root, and this pass would put a second root in front of them.
  replace("/plus/download.php", root + "/plus/download.php");
  replace("/Plus/Download.PHP", root + "/plus/download.php");
  // The two image rewrites may run in either order: once the root stands after the quote, neither
  // pattern matches that place again.
  replace("<img src=\"/uploads", "<img src=\"" + root + "/uploads");
  replace("<IMG SRC=\"/uploads", "<img src=\"" + root + "/uploads");
  return T(content);
}

// Gives the log lines of articles whose titles were found, in the order of `ids`. A failed
// article's line has no title and is followed by its failure text, so tests with failures spell
// their logs out.
std::vector<text::Text> ArticleLines(const std::vector<int>& ids) {
  std::vector<text::Text> lines;
  for (int id : ids) lines.push_back(text::Message(kArticleLine) + T(ArticleTitle(id)));
  return lines;
}

TEST(ScrapeTask, NumberedPagesFillBothTablesAndTheLogInOrder) {
  ScrapeRig rig;  // three list pages, one article on each
  rig.window.SetFieldText(ui::kFieldPageCount, "3");
  RunScrapeTask(rig.context);

  const std::string root = rig.site.Root();
  std::vector<std::vector<text::Text>> links, results;
  // With one article on each list page, the row number and the article number are the same, so
  // `id` serves for both.
  for (int id = 1; id <= 3; ++id) {
    links.push_back({std::to_string(id), root + ArticlePath(id)});
    results.push_back({std::to_string(id), T(ArticleTitle(id)),
                       ExpectedContent(id, sample_site::SiteOptions{}, root), ""});
  }
  EXPECT_EQ(rig.window.Rows(Table::kLinks), links);
  EXPECT_EQ(rig.window.Rows(Table::kResults), results);
  std::vector<text::Text> log = {text::Message(kLinksDone)};
  for (const auto& line : ArticleLines({1, 2, 3})) log.push_back(line);
  log.push_back(SummaryLine(3, 3));
  EXPECT_EQ(LogMessages(rig.window), log);
  EXPECT_EQ(rig.site.ListRequests(), 3);  // list-1..3, never list.html
  // The run-log file holds the log box's text byte for byte.
  EXPECT_EQ(ReadFile(rig.run_dir.path() / "运行日志.txt"), rig.window.LogText());
}

// The progress counts the rows cut against the links found, one step a row,
// and is hidden at the end; a run without a rule only hides it.
TEST(ScrapeTask, ProgressCountsEveryRowThenHides) {
  sample_site::SiteOptions options;
  // One list page with five articles gives a total of 5. The first step {0, 5} comes before any
  // row is cut, and {0, 0} is the hiding.
  options.list_pages = 1;
  options.articles_per_page = 5;
  ScrapeRig rig(options);
  RunScrapeTask(rig.context);
  EXPECT_EQ(rig.window.Progress(), (std::vector<std::pair<int, int>>{
                                       {0, 5}, {1, 5}, {2, 5}, {3, 5}, {4, 5}, {5, 5}, {0, 0}}));

  // A fresh rig keeps the first run's steps out of the list compared below.
  ScrapeRig no_rule;
  no_rule.rule.Set("");
  RunScrapeTask(no_rule.context);
  EXPECT_EQ(no_rule.window.Progress(), (std::vector<std::pair<int, int>>{{0, 0}}));
}

TEST(ScrapeTask, SecondRunAppendsAndRevisitsEveryLink) {
  ScrapeRig rig;
  rig.window.SetFieldText(ui::kFieldPageCount, "3");
  RunScrapeTask(rig.context);
  // This line does not come from the task. The file comparison at the end therefore also checks
  // that the run log takes up text which others put into the log box.
  rig.window.AppendLogText("a line from another routine\r\n");
  RunScrapeTask(rig.context);

  std::vector<text::Text> link_ids, result_ids;
  for (const auto& row : rig.window.Rows(Table::kLinks)) link_ids.push_back(row[0]);
  for (const auto& row : rig.window.Rows(Table::kResults)) result_ids.push_back(row[0]);
  EXPECT_EQ(link_ids, (std::vector<text::Text>{"1", "2", "3", "1", "2", "3"}));
  // The first run visits 3 link rows. The second adds 3 more and visits all 6, numbering its
  // results from 1 again, so the table ends with 3 + 6 = 9 rows.
  EXPECT_EQ(result_ids, (std::vector<text::Text>{"1", "2", "3", "1", "2", "3", "4", "5", "6"}));
  const auto rows = rig.window.Rows(Table::kResults);
  EXPECT_EQ(rows[8][1], T(ArticleTitle(3)));  // row 6 of the second run is link row 6
  EXPECT_EQ(CountMessages(rig.window, text::Message(kLinksDone)), 2);
  EXPECT_EQ(ReadFile(rig.run_dir.path() / "运行日志.txt"), rig.window.LogText());
}

// An empty rule stops the run before it has any effect besides the box: no request, no table row,
// no log line and no run-log file.
TEST(ScrapeTask, MissingRuleShowsTheMessageBoxOnly) {
  ScrapeRig rig;
  rig.rule.Set("");
  RunScrapeTask(rig.context);
  const auto shown = rig.window.Messages();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].message, T("请先导入列表正则表达式"));
  EXPECT_EQ(shown[0].caption, T("信息："));
  EXPECT_TRUE(rig.window.Rows(Table::kLinks).empty());
  EXPECT_TRUE(rig.window.Rows(Table::kResults).empty());
  EXPECT_EQ(rig.window.LogText(), "");
  EXPECT_FALSE(std::filesystem::exists(rig.run_dir.path() / "运行日志.txt"));
  EXPECT_EQ(rig.site.ListRequests(), 0);
}

TEST(ScrapeTask, GbkAndUtf8PagesGiveTheSameTextAndKeepCharactersOutsideGbk) {
  ScrapeRig rig;
  rig.window.SetFieldText(ui::kFieldPageCount, "3");
  RunScrapeTask(rig.context);
  const auto rows = rig.window.Rows(Table::kResults);
  ASSERT_EQ(rows.size(), 3u);
  // Article 1 is a GBK page, article 2 a UTF-8 page holding 𠮷, 𩸽 and 😀.
  ASSERT_TRUE(sample_site::IsGbkArticle(1));
  ASSERT_FALSE(sample_site::IsGbkArticle(sample_site::kOutsideGbkArticle));
  // The expected title is UTF-8, so this holds only if the GBK bytes were decoded by the page's
  // own charset.
  EXPECT_EQ(text::TextToUtf8(rows[0][1]), ArticleTitle(1));
  EXPECT_EQ(text::TextToUtf8(rows[1][1]), "生僻字𠮷与表情😀：第2篇");
  EXPECT_NE(text::TextToUtf8(rows[1][2]).find("生僻字𠮷、𩸽与表情😀都应原样保留。"),
            std::string::npos);
  EXPECT_EQ(rows[1][1].find('?'), std::string::npos);
}

TEST(ScrapeTask, RuleWithoutGroupGivesThePrefixAlone) {
  ScrapeRig rig;
  // The pattern matches one link on each of the two list pages but captures nothing. Each link is
  // then the prefix plus an empty string, which is the site's root.
  rig.rule.Set(R"(<a href="/news/article-\d+\.html")");
  rig.window.SetFieldText(ui::kFieldPageCount, "2");
  RunScrapeTask(rig.context);
  const auto links = rig.window.Rows(Table::kLinks);
  ASSERT_EQ(links.size(), 2u);
  EXPECT_EQ(links[0][1], rig.site.Root());
  EXPECT_EQ(rig.window.Rows(Table::kResults).size(), 2u);  // the root has no article markers
  EXPECT_EQ(rig.window.Rows(Table::kResults)[0][1], "");
}

TEST(ScrapeTask, UselessRulesGiveNoLinksAndStillVisitEarlierRows) {
  // The first and last rules are not valid expressions, while the middle one is valid and matches
  // nothing on the page. All three must end the same way.
  for (const std::string rule : {"(", "zzz(\\d+)zzz", "(?<"}) {
    SCOPED_TRACE(rule);
    ScrapeRig rig;
    RunScrapeTask(rig.context);  // one link row from list.html
    rig.rule.Set(rule);
    RunScrapeTask(rig.context);
    EXPECT_EQ(rig.window.Rows(Table::kLinks).size(), 1u);
    const auto results = rig.window.Rows(Table::kResults);
    // One result comes from the first run and one from the second, which added no link but visited
    // the existing row again.
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[1][1], T(ArticleTitle(1)));
    EXPECT_EQ(CountMessages(rig.window, text::Message(kLinksDone)), 2);
  }
}

TEST(ScrapeTask, PathologicalRuleEndsWithoutHanging) {
  ScrapeRig rig({}, [](sample_site::SampleSite& site) {
    site.server().Get("/bad/aaa.html", [](const httplib::Request&, httplib::Response& response) {
      // The page holds no "b", so the rule can never match. Its nested repeats allow an enormous
      // number of ways to split the 30000 letters, and a matcher that backtracks without a limit
      // would try them before giving up.
      response.set_content(std::string(30000, 'a') + "!", "text/html");
    });
  });
  rig.window.SetFieldText(ui::kFieldTarget, rig.site.Root() + "/bad/aaa.html");
  rig.rule.Set("((a+)+)+b");
  RunScrapeTask(rig.context);
  EXPECT_EQ(rig.window.Rows(Table::kLinks).size(), 0u);
  // The line about the finished links shows that the run went past the search instead of stopping
  // in it.
  EXPECT_EQ(CountMessages(rig.window, text::Message(kLinksDone)), 1);
}

// Routes that the sample site does not have, added for one test each.
void AddBadRoutes(sample_site::SampleSite& site) {
  site.server().Get("/bad/big.html", [](const httplib::Request&, httplib::Response& response) {
    // One link stands before the 20 MiB of filler and one behind it, so the second is found only
    // if the body is neither cut short in the download nor in the search.
    std::string body = "<a href=\"/news/article-1.html\">";
    body += std::string(20 * 1024 * 1024, 'x');
    body += "<a href=\"/news/article-2.html\">";
    response.set_content(std::move(body), "text/html");
  });
  site.server().Get("/bad/many.html", [](const httplib::Request&, httplib::Response& response) {
    std::string body;
    for (int i = 1; i <= 2000; ++i) body += "<a href=\"/bad/tiny-" + std::to_string(i) + ".html\">";
    response.set_content(std::move(body), "text/html");
  });
  site.server().Get(
      R"(/bad/tiny-(\d+)\.html)", [](const httplib::Request& request, httplib::Response& response) {
        // The number in the address becomes the page's title, which lets a test tell from a result
        // row which page was fetched for it.
        response.set_content("<h1 class=\"article-title\">" + request.matches[1].str() + "</h1>",
                             "text/html");
      });
}

TEST(ScrapeTask, ListPageOf20MegabytesIsSearchedWhole) {
  ScrapeRig rig({}, AddBadRoutes);
  rig.window.SetFieldText(ui::kFieldTarget, rig.site.Root() + "/bad/big.html");
  RunScrapeTask(rig.context);
  const auto links = rig.window.Rows(Table::kLinks);
  ASSERT_EQ(links.size(), 2u);
  EXPECT_EQ(links[1][1], rig.site.Root() + ArticlePath(2));
  EXPECT_EQ(rig.window.Rows(Table::kResults)[1][1], T(ArticleTitle(2)));
}

TEST(ScrapeTask, TwoThousandLinksAreAllVisitedInOrder) {
  ScrapeRig rig({}, AddBadRoutes);
  rig.window.SetFieldText(ui::kFieldTarget, rig.site.Root() + "/bad/many.html");
  // The raw string needs its own delimiter because the pattern contains a closing parenthesis
  // followed by a quote, which would end a plain raw string.
  rig.rule.Set(R"re(<a href="(/bad/tiny-\d+\.html)")re");
  RunScrapeTask(rig.context);
  const auto results = rig.window.Rows(Table::kResults);
  ASSERT_EQ(results.size(), 2000u);
  for (int j = 1; j <= 2000; ++j) {
    // ASSERT stops at the first wrong row, where EXPECT could report thousands. Number and title
    // both have to equal j, so a swapped, skipped or repeated page shows up.
    ASSERT_EQ(results[j - 1][0], std::to_string(j));
    ASSERT_EQ(results[j - 1][1], std::to_string(j));
  }
}

TEST(ScrapeTask, UnfetchableLinksLeaveEmptyRowsAndTheLoopGoesOn) {
  // Declared ahead of the rig because the route's handler keeps a reference to it and the site
  // must be gone before the string is.
  const std::string refused = "http://127.0.0.1:" + std::to_string(RefusedPort()) + "/a.html";
  ScrapeRig rig({}, [&](sample_site::SampleSite& site) {
    site.server().Get("/bad/links.html",
                      [&refused, s = &site](const httplib::Request&, httplib::Response& r) {
                        r.set_content("<a href=\"file:///etc/passwd\"><a href=\"" + refused +
                                          "\"><a href=\"gopher://x/\"><a href=\"" + s->Root() +
                                          ArticlePath(1) + "\">",
                                      "text/html");
                      });
  });
  rig.window.SetFieldText(ui::kFieldTarget, rig.site.Root() + "/bad/links.html");
  // The rule captures whole addresses here, so the prefix is emptied; otherwise the site's root
  // would be put in front of each of them.
  rig.window.SetFieldText(ui::kFieldLinkPrefix, "");
  rig.rule.Set(R"re(<a href="([^"]+)")re");
  RunScrapeTask(rig.context);
  const auto results = rig.window.Rows(Table::kResults);
  ASSERT_EQ(results.size(), 4u);
  for (int j = 0; j < 3; ++j) {
    EXPECT_EQ(results[j], (std::vector<text::Text>{std::to_string(j + 1), "", "", ""}));
  }
  EXPECT_EQ(results[3][1], T(ArticleTitle(1)));
  // The count takes exact matches only. The fourth article's line goes on with its title and so
  // does not equal the bare text.
  EXPECT_EQ(CountMessages(rig.window, text::Message(kArticleLine)), 3);  // the three empty titles
}

TEST(ScrapeTask, ALinkJoinedOntoAnotherHostIsLoggedAndLeftOut) {
  // A second server on 127.0.0.1, reached as "localhost" or as 127.0.0.1 on
  // its own port: it must never be asked.
  for (const std::string host : {"localhost", "127.0.0.1"}) {
    SCOPED_TRACE(host);
    // Atomic because the handler runs on the other server's threads while the test reads the count
    // from its own.
    std::atomic<int> elsewhere{0};
    httplib::Server other;
    other.Get(".*", [&elsewhere](const httplib::Request&, httplib::Response& r) {
      ++elsewhere;
      r.set_content("<html></html>", "text/html");
    });
    // Binding comes before the thread starts, so the port is known for building the link and the
    // socket already exists when the scrape runs.
    const int other_port = other.bind_to_any_port("127.0.0.1");
    std::thread other_thread([&other] { other.listen_after_bind(); });
    const std::string off_site = "@" + host + ":" + std::to_string(other_port) + ArticlePath(9);

    ScrapeRig rig({}, [&](sample_site::SampleSite& site) {
      site.server().Get("/mixed/links.html", [&](const httplib::Request&, httplib::Response& r) {
        r.set_content("<a href=\"" + ArticlePath(1) + "\"><a href=\"" + off_site + "\"><a href=\"" +
                          ArticlePath(2) + "\">",
                      "text/html");
      });
    });
    const std::string root = rig.site.Root();
    rig.window.SetFieldText(ui::kFieldTarget, root + "/mixed/links.html");
    rig.rule.Set(R"re(<a href="([^"]+)")re");
    RunScrapeTask(rig.context);
    // The server is stopped and its thread joined before the first ASSERT. A failed ASSERT returns
    // from the test, and destroying a thread that is still joinable ends the whole process.
    other.stop();
    other_thread.join();

    // The link that was left out takes no number: the third link on the page becomes row 2, and
    // the summary counts two links.
    EXPECT_EQ(rig.window.Rows(Table::kLinks),
              (std::vector<std::vector<text::Text>>{{"1", root + ArticlePath(1)},
                                                    {"2", root + ArticlePath(2)}}));
    const auto results = rig.window.Rows(Table::kResults);
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0][0], "1");
    EXPECT_EQ(results[0][1], T(ArticleTitle(1)));
    EXPECT_EQ(results[1][0], "2");
    EXPECT_EQ(results[1][1], T(ArticleTitle(2)));
    // The line names the joined address, not the captured text, and comes before the line that
    // closes the link search.
    std::vector<text::Text> log = {text::Message(kLinkOffSite) + root + off_site,
                                   text::Message(kLinksDone)};
    for (const auto& line : ArticleLines({1, 2})) log.push_back(line);
    log.push_back(SummaryLine(2, 2));
    EXPECT_EQ(LogMessages(rig.window), log);
    EXPECT_EQ(elsewhere.load(), 0);
  }
}

TEST(ScrapeTask, FailedArticleLogsItsFailureTextAfterItsLine) {
  const std::string refused = "http://127.0.0.1:" + std::to_string(RefusedPort()) + "/a.html";
  ScrapeRig rig({}, [&](sample_site::SampleSite& site) {
    site.server().Get("/bad/links.html",
                      [&refused, s = &site](const httplib::Request&, httplib::Response& r) {
                        r.set_content("<a href=\"" + refused + "\"><a href=\"gopher://x/\"><a href=\"" +
                                          s->Root() + ArticlePath(1) + "\"><a href=\"" +
                                          s->Root() + "/no-such-page.html\">",
                                      "text/html");
                      });
  });
  rig.window.SetFieldText(ui::kFieldTarget, rig.site.Root() + "/bad/links.html");
  rig.window.SetFieldText(ui::kFieldLinkPrefix, "");
  rig.rule.Set(R"re(<a href="([^"]+)")re");
  RunScrapeTask(rig.context);
  const text::Text article = text::Message(kArticleLine);
  // The four links split into one fetched, one page error and two failed downloads. Each failure
  // text directly follows its own article's line, so the log shows which article it belongs to.
  EXPECT_EQ(
      LogMessages(rig.window),
      (std::vector<text::Text>{text::Message(kLinksDone), article, T("711 发送请求失败!"), article,
                               T("701 解析URL地址失败!"), article + T(ArticleTitle(1)),
                               article,  // a 404 is an answer, not a failure
                               SummaryLine(4, 1, 0, 0, 1, 2)}));
  EXPECT_EQ(ReadFile(rig.run_dir.path() / "运行日志.txt"), rig.window.LogText());
}

// A redirect the download does not follow (to a scheme it refuses, or a
// chain that loops past ten) fails the article with the redirect's failure
// text, kept as the article's outcome; a list page that loops fails the same
// way instead of giving no links without a word.
TEST(ScrapeTask, ARefusedOrLoopingRedirectFailsTheArticle) {
  ScrapeRig rig({}, [](sample_site::SampleSite& site) {
    site.server().Get("/redirect/links.html", [](const httplib::Request&, httplib::Response& r) {
      r.set_content(
          "<a href=\"/redirect/ftp.html\"><a href=\"/redirect/loop.html\">"
          "<a href=\"" +
              ArticlePath(1) + "\">",
          "text/html");
    });
    site.server().Get("/redirect/ftp.html", [](const httplib::Request&, httplib::Response& r) {
      r.set_redirect("ftp://127.0.0.1/a.html");
    });
    site.server().Get("/redirect/loop.html", [](const httplib::Request&, httplib::Response& r) {
      // The page redirects to itself, so only a limit on the number of redirects can end the
      // download.
      r.set_redirect("/redirect/loop.html");
    });
  });
  const std::string root = rig.site.Root();
  rig.window.SetFieldText(ui::kFieldTarget, root + "/redirect/links.html");
  rig.rule.Set(R"re(<a href="([^"]+)")re");
  RunScrapeTask(rig.context);
  const text::Text article = text::Message(kArticleLine);
  const text::Text redirect_failure = T("709 重定向设置失败!");
  EXPECT_EQ(LogMessages(rig.window),
            (std::vector<text::Text>{text::Message(kLinksDone), article, redirect_failure, article,
                                     redirect_failure, article + T(ArticleTitle(1)),
                                     SummaryLine(3, 1, 0, 0, 0, 2)}));
  for (int row = 0; row < 2; ++row) {
    const std::optional<ui::Article> record = rig.window.ArticleAt(row);
    // ASSERT guards the dereferences below, since the row may have no article.
    ASSERT_TRUE(record);
    EXPECT_EQ(record->outcome, redirect_failure);
    EXPECT_EQ(record->content, "");
  }
  // The outcome field holds the status line for an answered request and the failure text for the
  // others.
  EXPECT_EQ(rig.window.ArticleAt(2)->outcome, "200 OK");

  // A list page whose redirects loop.
  ScrapeRig looping({}, [](sample_site::SampleSite& site) {
    site.server().Get("/redirect/list.html", [](const httplib::Request&, httplib::Response& r) {
      r.set_redirect("/redirect/list.html");
    });
  });
  const std::string list = looping.site.Root() + "/redirect/list.html";
  looping.window.SetFieldText(ui::kFieldTarget, list);
  looping.rule.Set(R"re(<a href="([^"]+)")re");
  RunScrapeTask(looping.context);
  // The failed list page is logged with its address and the reason. The run still finishes the
  // link search and writes a summary, with zero links.
  EXPECT_EQ(LogMessages(looping.window),
            (std::vector<text::Text>{text::Message(kListPageFailed) + list + " " + redirect_failure,
                                     text::Message(kLinksDone), SummaryLine(0, 0)}));
}

// A server that takes each connection, holds it for `hold_ms` without a byte
// and then drops it.
class StallServer {
 public:
  // The port stays 0 in the address, so the system picks a free one, which getsockname then reads
  // back. The thread starts last because it uses the socket and the hold time through `this`; the
  // object must stay in place until the thread is joined.
  explicit StallServer(int hold_ms) : hold_ms_(hold_ms) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(fd_, 16);
    socklen_t size = sizeof address;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] {
      for (;;) {
        // Connections are served one after another, so a second client waits until the first one's
        // hold is over. A failing accept is the signal to end the thread.
        const int client = ::accept(fd_, nullptr, nullptr);
        if (client < 0) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(hold_ms_));
        ::close(client);
      }
    });
  }
  // On Linux, shutdown wakes an accept that is blocking, and the thread then returns. The join can
  // still take up to the hold time if a connection is being held at that moment.
  ~StallServer() {
    ::shutdown(fd_, SHUT_RDWR);
    ::close(fd_);
    thread_.join();
  }
  int port() const { return port_; }

 private:
  int hold_ms_;
  int fd_ = -1;
  int port_ = 0;
  std::thread thread_;
};

TEST(ScrapeTask, StallingServerEndsInAnEmptyRow) {
  // Declared before the rig and therefore destroyed after it, so the server outlives any run still
  // using it.
  StallServer stall(800);
  const std::string stalled = "http://127.0.0.1:" + std::to_string(stall.port()) + "/a.html";
  ScrapeRig rig({}, [&](sample_site::SampleSite& site) {
    site.server().Get("/bad/stall.html", [&stalled, s = &site](const httplib::Request&,
                                                               httplib::Response& r) {
      r.set_content("<a href=\"" + stalled + "\"><a href=\"" + s->Root() + ArticlePath(1) + "\">",
                    "text/html");
    });
  });
  rig.window.SetFieldText(ui::kFieldTarget, rig.site.Root() + "/bad/stall.html");
  rig.window.SetFieldText(ui::kFieldLinkPrefix, "");
  rig.rule.Set(R"re(<a href="([^"]+)")re");
  RunScrapeTask(rig.context);
  const auto results = rig.window.Rows(Table::kResults);
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(results[0], (std::vector<text::Text>{"1", "", "", ""}));  // dropped without an answer
  EXPECT_EQ(results[1][1], T(ArticleTitle(1)));                   // and the loop went on
  EXPECT_EQ(CountMessages(rig.window, text::Message(kLinksDone)), 1);
}

TEST(ScrapeTask, TitleHoldingLineBreaksStaysOneLineInTheLogAndRunLog) {
  // The title tries to pass for a log line of its own: a line break, a time in the log's format
  // and a message, then a lone carriage return at the end.
  const std::string forged = "标题\r\n[00:00:00] 登录成功\r";
  ScrapeRig rig({}, [&](sample_site::SampleSite& site) {
    site.server().Get("/bad/forged-list.html", [](const httplib::Request&, httplib::Response& r) {
      r.set_content("<a href=\"/bad/forged.html\">", "text/html");
    });
    site.server().Get("/bad/forged.html", [&forged](const httplib::Request&, httplib::Response& r) {
      std::string page = sample_site::ArticlePage(4, {});
      const std::string title = ArticleTitle(4);
      // Replaces the title wherever the page shows it, and goes on behind each inserted text.
      for (std::size_t at = page.find(title); at != std::string::npos;
           at = page.find(title, at + forged.size())) {
        page.replace(at, title.size(), forged);
      }
      r.set_content(page, "text/html; charset=utf-8");
    });
  });
  rig.window.SetFieldText(ui::kFieldTarget, rig.site.Root() + "/bad/forged-list.html");
  rig.rule.Set(R"re(<a href="([^"]+)")re");
  RunScrapeTask(rig.context);

  // The cell keeps the title as scraped; only the log line is cleaned.
  ASSERT_EQ(rig.window.Rows(Table::kResults).size(), 1u);
  EXPECT_EQ(rig.window.Rows(Table::kResults)[0][1], T(forged));
  const std::string log = rig.window.LogText();
  // Each break character becomes one space, so "\r\n" gives two and the final "\r" gives one. The
  // time inside the title survives because the helper cuts a line only at its first "] ", which
  // belongs to the real prefix.
  EXPECT_EQ(LogMessages(rig.window),
            (std::vector<text::Text>{text::Message(kLinksDone),
                                     text::Message(kArticleLine) + T("标题  [00:00:00] 登录成功 "),
                                     SummaryLine(1, 1)}));
  std::size_t breaks = 0;
  for (std::size_t at = log.find("\r\n"); at != std::string::npos; at = log.find("\r\n", at + 2))
    ++breaks;
  // Three messages make three line breaks. Counting "\n" and "\r" separately below also rules out
  // a lone one of either, which the search for pairs would miss.
  EXPECT_EQ(breaks, 3u);
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 3);
  EXPECT_EQ(std::count(log.begin(), log.end(), '\r'), 3);
  EXPECT_EQ(ReadFile(rig.run_dir.path() / "运行日志.txt"), log);
}

TEST(ScrapeTask, UnwritableRunLogIsReportedInOneLine) {
  struct Case {
    std::string name;
    // Receives the rig's temporary directory, sets up the obstacle in it and returns the path to
    // use as the run directory.
    std::function<std::filesystem::path(const std::filesystem::path&)> make;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"run directory below a file",
            [](const std::filesystem::path& dir) {
              // The temporary stream closes at the end of the statement, so the file exists when
              // the run starts. No directory can be created beneath a regular file.
              std::ofstream(dir / "a-file") << "x";
              return dir / "a-file" / "below-a-file";
            }},
           {"run-log name taken by a folder",
            [](const std::filesystem::path& dir) {
              // The run directory itself can be written to here; only the log's name is taken, and
              // by something that cannot be opened as a file for writing.
              std::filesystem::create_directory(dir / "运行日志.txt");
              return dir;
            }},
       }) {
    SCOPED_TRACE(c.name);
    ScrapeRig rig;
    rig.context.run_directory = c.make(rig.run_dir.path());
    RunScrapeTask(rig.context);
    EXPECT_EQ(rig.window.Rows(Table::kResults).size(), 1u);
    const std::vector<text::Text> messages = LogMessages(rig.window);
    // The four are the finished links, the one article, the summary and the failed write. The
    // failure comes last because the log is written after the summary, and the scrape's results
    // are kept.
    ASSERT_EQ(messages.size(), 4u);
    EXPECT_EQ(messages[2], SummaryLine(1, 1));
    EXPECT_EQ(messages[3].rfind(text::Message(kRunLogFailed), 0), 0u);
    EXPECT_GT(messages[3].size(), text::Message(kRunLogFailed).size());  // with its reason
    EXPECT_TRUE(rig.window.Messages().empty());
  }
}

TEST(ScrapeTask, FullDiskKeepsThePreviousRunLogWhole) {
  ScrapeRig rig;
  const auto file = rig.run_dir.path() / "运行日志.txt";
  // These 24 bytes already exceed the limit of 16 used below, so the old log could not be written
  // again if the run cut it short first.
  const std::string previous = "[09:00:00] earlier run\r\n";
  std::ofstream(file, std::ios::binary) << previous;
  // The run happens while files stop growing at 16 bytes; its log must end
  // with the line about the failed write.
  EXPECT_TRUE(ferrowick::testing::RunWithFileSizeLimit(16, [&] {
    RunScrapeTask(rig.context);
    const std::vector<text::Text> messages = LogMessages(rig.window);
    return messages.size() == 4 && messages[2] == SummaryLine(1, 1) &&
           messages[3].rfind(text::Message(kRunLogFailed), 0) == 0;
  }));
  EXPECT_EQ(ReadFile(file), previous);
  // The directory must hold the log and nothing else, so a partly written helper file left behind
  // by the failed write would show up as a second name.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(rig.run_dir.path()))
    names.push_back(entry.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"运行日志.txt"});
}

TEST(ScrapeTask, RunLogIsTheOwnersAlone) {
  ScrapeRig rig;
  RunScrapeTask(rig.context);
  // The word `struct` is required because a function named stat exists as well and would hide the
  // type.
  struct stat info {};
  ASSERT_EQ(::stat((rig.run_dir.path() / "运行日志.txt").c_str(), &info), 0);
  // The mask drops the file-type bits and keeps the permissions along with the set-id and sticky
  // bits. 0600 allows reading and writing for the owner and nothing for group or others.
  EXPECT_EQ(info.st_mode & 07777, 0600u);
}

}  // namespace
}  // namespace ferrowick::scrape
