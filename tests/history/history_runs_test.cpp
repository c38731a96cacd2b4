// Scrapes from the sample site and posts to the demo blog with the history
// store in a temporary run directory: what 只采集新文章 and 跳过已发布 skip,
// and that with both off every run does what it did without a history.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <utility>
#include <vector>

#include "account/rule_form.h"
#include "demo-blog/demo_blog.h"
#include "history/history_openers.h"
#include "publish/admin_pages.h"
#include "publish/login.h"
#include "publish/posting.h"
#include "sample_site.h"
#include "scrape/messages.h"
#include "scrape/scrape_job.h"
#include "support/memory_window.h"
#include "support/temp_dir.h"
#include "text/codecs.h"
#include "text/slicing.h"
#include "threads/thread.h"
#include "threads/thread_pool.h"

namespace ferrowick::history {
namespace {

using testing::MemoryWindow;
using testing::TempDir;
using text::Text;
using ui::Table;

Text T(std::string_view utf8) { return text::Utf8ToText(utf8); }

// The log's messages that start with `prefix`, without the prefix.
std::vector<Text> After(MemoryWindow& window, std::string_view prefix_utf8) {
  std::vector<Text> out;
  const Text prefix = T(prefix_utf8);
  for (const Text& line : text::Split(window.LogText(), "\r\n")) {
    const std::string message = line.substr(line.find("] ") + 2);
    if (message.rfind(prefix, 0) == 0) out.push_back(message.substr(prefix.size()));
  }
  return out;
}

// The source address (empty for none) and status of every post record of the
// run directory's history, oldest first, read from the file itself.
std::vector<std::pair<std::string, int>> PostRecords(const std::filesystem::path& run_dir) {
  std::vector<std::pair<std::string, int>> records;
  sqlite3* db = nullptr;
  const std::string file = (run_dir / "ferrowick.db").string();
  EXPECT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* query = nullptr;
  EXPECT_EQ(sqlite3_prepare_v2(db, "SELECT source_url, status FROM posts ORDER BY id", -1, &query,
                               nullptr),
            SQLITE_OK);
  while (query && sqlite3_step(query) == SQLITE_ROW) {
    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(query, 0));
    records.emplace_back(std::string(bytes ? bytes : "", sqlite3_column_bytes(query, 0)),
                         sqlite3_column_int(query, 1));
  }
  sqlite3_finalize(query);
  sqlite3_close(db);
  return records;
}

// One window of the program on `run_dir`: a scrape of the sample site's first
// `pages` list pages, a login and a posting run to a demo blog.
struct Instance {
  Instance(const std::filesystem::path& run_dir, sample_site::SampleSite& site) : run_dir(run_dir) {
    rule.Set(sample_site::kLinkRule);
    window.SetFieldText(ui::kFieldTarget, site.Root() + "/news/list.html");
    window.SetFieldText(ui::kFieldLinkPrefix, site.Root());
    window.SetFieldText(ui::kFieldImageReplacement, "<img src=\"" + site.Root() + "/uploads");
    scrape_context = {.window = &window,
                      .run_directory = run_dir,
                      .take_rules = ferrowick::account::WindowRules(window, rule),
                      .job_thread = &job_thread,
                      .job_pool = &job_pool,
                      .open_history = ArticleHistoryIn(run_dir)};
    publish_context = {
        .window = &window, .session = &session, .open_history = PostingHistoryIn(run_dir)};
    window.SetFieldText(ui::kFieldAccount, "admin");
    window.SetFieldText(ui::kFieldPassword, "pw");
  }

  void Scrape(int pages) {
    window.SetFieldText(ui::kFieldPageCount, std::to_string(pages));
    scrape::RunScrapeJob(scrape_context);
  }
  bool LogIn(demo_blog::DemoBlog& blog) {
    session.SetSite(blog.SiteAddress());
    session.SetCookies({});
    session.SetToken({});
    return publish::RunLogin(publish_context);
  }
  // The posting's rules are the window's at the click, as the program takes them.
  void Post() {
    publish_context.rules = ferrowick::account::ReadRulesFrom(window);
    publish::RunPosting(publish_context);
  }

  std::filesystem::path run_dir;
  MemoryWindow window;
  scrape::SharedText rule;
  threads::Thread job_thread;
  threads::ThreadPool job_pool;
  publish::Session session;
  scrape::ScrapeContext scrape_context;
  publish::PublishContext publish_context;
};

sample_site::SiteOptions TwoPerPage() {
  sample_site::SiteOptions options;
  options.list_pages = 3;
  options.articles_per_page = 2;
  options.article_bytes = 2048;
  return options;
}

demo_blog::Options Blog() {
  demo_blog::Options options;
  options.password = "pw";
  return options;
}

class HistoryRuns : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(site_.Start(0)); }
  std::vector<std::string> Links(MemoryWindow& window) {
    std::vector<std::string> links;
    for (const auto& row : window.Rows(Table::kLinks)) links.push_back(row[1]);
    return links;
  }

  TempDir dir_;
  sample_site::SampleSite site_{TwoPerPage()};
};

TEST_F(HistoryRuns, OnlyNewArticlesFetchesOnlyWhatNoEarlierRunFetched) {
  {
    Instance yesterday(dir_.path(), site_);
    yesterday.window.SetChecked(ui::kCheckNewArticlesOnly, true);
    yesterday.Scrape(2);  // list pages 1 and 2: articles 1 to 4
    ASSERT_EQ(yesterday.window.RowCount(Table::kResults), 4);
  }
  EXPECT_EQ(site_.ArticleRequests(), 4);

  Instance today(dir_.path(), site_);
  today.window.SetChecked(ui::kCheckNewArticlesOnly, true);
  today.Scrape(3);  // pages 1 to 3: articles 5 and 6 are new
  EXPECT_EQ(site_.ArticleRequests(), 6);
  const std::vector<std::string> links = Links(today.window);
  ASSERT_EQ(links.size(), 6u);  // the Link table still lists every link
  EXPECT_EQ(After(today.window, scrape::kAlreadyFetched),
            (std::vector<Text>(links.begin(), links.begin() + 4)));
  const auto results = today.window.Rows(Table::kResults);
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(results[0][0], "5");  // the Link row each came from
  EXPECT_EQ(results[0][1], T(sample_site::ArticleTitle(5)));
  EXPECT_EQ(results[1][1], T(sample_site::ArticleTitle(6)));

  today.Scrape(3);  // the same window again: its six links and the six new rows are known
  EXPECT_EQ(site_.ArticleRequests(), 6);
  EXPECT_EQ(today.window.RowCount(Table::kResults), 2);
  EXPECT_EQ(After(today.window, scrape::kAlreadyFetched).size(), 4u + 12u);
}

TEST_F(HistoryRuns, WithTheOptionOffEveryLinkIsFetchedAsWithoutAHistory) {
  Instance with_history(dir_.path(), site_);
  with_history.Scrape(3);
  with_history.Scrape(3);  // the table's six rows and six new ones: all fetched
  EXPECT_EQ(site_.ArticleRequests(), 6 + 12);

  TempDir other;
  Instance without(other.path(), site_);
  without.scrape_context.open_history = nullptr;
  without.Scrape(3);
  without.Scrape(3);
  EXPECT_EQ(with_history.window.Rows(Table::kResults), without.window.Rows(Table::kResults));
  EXPECT_EQ(with_history.window.Rows(Table::kLinks), without.window.Rows(Table::kLinks));
  EXPECT_TRUE(After(with_history.window, scrape::kAlreadyFetched).empty());
  EXPECT_FALSE(std::filesystem::exists(other.path() / "ferrowick.db"));
}

// A loopback port nothing listens on yet: handed out by the system and given back.
int FreePort() {
  sample_site::SampleSite probe;
  EXPECT_TRUE(probe.Start(0));
  return probe.port();
}

TEST_F(HistoryRuns, AFailedDownloadIsFetchedAgainNextTime) {
  // The articles' host is down during the first run and up for the second.
  const int port = FreePort();
  const std::string root = "http://127.0.0.1:" + std::to_string(port);
  Instance first(dir_.path(), site_);
  first.window.SetChecked(ui::kCheckNewArticlesOnly, true);
  first.window.SetFieldText(ui::kFieldLinkPrefix, root);
  first.Scrape(1);
  EXPECT_EQ(first.window.RowCount(Table::kResults), 2);

  sample_site::SampleSite later(TwoPerPage());
  ASSERT_TRUE(later.Start(port));
  Instance second(dir_.path(), site_);
  second.window.SetChecked(ui::kCheckNewArticlesOnly, true);
  second.window.SetFieldText(ui::kFieldLinkPrefix, root);
  second.Scrape(1);
  EXPECT_EQ(Links(second.window), Links(first.window));
  EXPECT_EQ(later.ArticleRequests(), 2);
  EXPECT_EQ(second.window.RowCount(Table::kResults), 2);
  EXPECT_TRUE(After(second.window, scrape::kAlreadyFetched).empty());
}

TEST_F(HistoryRuns, SkipPostedPostsOnlyWhatThisBlogHasNotTaken) {
  demo_blog::DemoBlog blog(Blog());
  ASSERT_GT(blog.Start(0), 0);
  Instance program(dir_.path(), site_);
  program.window.SetChecked(ui::kCheckSkipPosted, true);
  program.Scrape(1);  // articles 1 and 2
  ASSERT_TRUE(program.LogIn(blog));
  program.Post();
  EXPECT_EQ(blog.Posts().size(), 2u);

  // A new day's rows: articles 1 and 2 are skipped, article 4 meets the login
  // form (no session), which stops the run before article 3 is sent.
  program.window.ClearTables();
  program.Scrape(2);
  program.session.SetCookies({});
  program.Post();
  EXPECT_EQ(blog.Posts().size(), 2u);
  EXPECT_EQ(blog.SaveRequests().size(), 2u + 1u);  // article 4, refused
  EXPECT_EQ(After(program.window, publish::kAlreadyPosted),
            (std::vector<Text>{T(sample_site::ArticleTitle(2)), T(sample_site::ArticleTitle(1))}));

  // Logged in again: the two refused posts are sent again, nothing else.
  ASSERT_TRUE(program.LogIn(blog));
  program.Post();
  ASSERT_EQ(blog.Posts().size(), 4u);
  EXPECT_EQ(blog.Posts()[2].title, sample_site::ArticleTitle(4));
  EXPECT_EQ(blog.Posts()[3].title, sample_site::ArticleTitle(3));
  program.Post();
  EXPECT_EQ(blog.SaveRequests().size(), 3u + 2u);

  // Another blog takes everything; with the option off, so does this one.
  demo_blog::DemoBlog other(Blog());
  ASSERT_GT(other.Start(0), 0);
  ASSERT_TRUE(program.LogIn(other));
  program.Post();
  EXPECT_EQ(other.Posts().size(), 4u);
  ASSERT_TRUE(program.LogIn(blog));
  program.window.SetChecked(ui::kCheckSkipPosted, false);
  program.Post();
  EXPECT_EQ(blog.SaveRequests().size(), 5u + 4u);
}

TEST_F(HistoryRuns, RowsTheHistoryNeverSawAreKnownByTitle) {
  demo_blog::DemoBlog blog(Blog());
  ASSERT_GT(blog.Start(0), 0);
  Instance program(dir_.path(), site_);
  program.window.SetChecked(ui::kCheckSkipPosted, true);
  for (const char* title : {"手写的一篇", "second [token] = x"}) {
    const int row = program.window.AppendRow(Table::kResults);
    program.window.SetCell(Table::kResults, row, 1, T(title));
    program.window.SetCell(Table::kResults, row, 2, T("正文"));
  }
  ASSERT_TRUE(program.LogIn(blog));
  program.Post();
  program.window.SetCell(Table::kResults, 0, 2, T("另一段正文"));  // same title, new text
  program.Post();
  EXPECT_EQ(blog.Posts().size(), 2u);
  EXPECT_EQ(After(program.window, publish::kAlreadyPosted).size(), 2u);
}

// Two addresses whose pages cut to the same title and content are two
// articles: each post is linked to its own address, so after the blog took
// one of them, 跳过已发布 skips that one and still posts the other.
TEST(HistoryRecords, TheSameTextFromAnotherAddressIsAnotherArticle) {
  sample_site::SiteOptions options;
  options.list_pages = 1;
  options.articles_per_page = 2;
  options.article_bytes = 2048;
  sample_site::SampleSite site(options);
  ASSERT_TRUE(site.Start(0));
  TempDir dir;
  demo_blog::Options blog_options = Blog();
  blog_options.session_posts = 1;  // a login takes one post
  demo_blog::DemoBlog blog(blog_options);
  ASSERT_GT(blog.Start(0), 0);
  Instance program(dir.path(), site);
  // Markers around the parts every article page has alike.
  program.window.SetFieldText(ui::kFieldTitleBefore, "<div class=\"info\">");
  program.window.SetFieldText(ui::kFieldTitleAfter, "</div>");
  program.window.SetFieldText(ui::kFieldContentBefore, "<div class=\"footer\">");
  program.window.SetFieldText(ui::kFieldContentAfter, "</div>");
  program.window.SetChecked(ui::kCheckSkipPosted, true);
  program.Scrape(1);  // articles 1 and 2
  const auto rows = program.window.Rows(Table::kResults);
  ASSERT_EQ(rows.size(), 2u);
  ASSERT_FALSE(rows[0][1].empty());
  ASSERT_FALSE(rows[0][2].empty());
  ASSERT_EQ(rows[0][1], rows[1][1]);
  ASSERT_EQ(rows[0][2], rows[1][2]);
  const std::string first = site.Root() + sample_site::ArticlePath(1);
  const std::string second = site.Root() + sample_site::ArticlePath(2);
  EXPECT_EQ(program.window.ArticleAt(0)->source_url, first);
  EXPECT_EQ(program.window.ArticleAt(1)->source_url, second);
  EXPECT_EQ(program.window.ArticleAt(1)->http_status, 200);

  // Last to first: article 2 is taken, article 1 meets the login form.
  ASSERT_TRUE(program.LogIn(blog));
  program.Post();
  ASSERT_EQ(blog.Posts().size(), 1u);
  ASSERT_EQ(blog.SaveRequests().size(), 2u);
  const auto records = PostRecords(dir.path());
  ASSERT_FALSE(records.empty());
  EXPECT_EQ(records[0], std::make_pair(second, 302));
  // The record of the article posted holds its post status.
  EXPECT_EQ(program.window.ArticleAt(1)->post_status.rfind(T("已发布"), 0), 0u);

  // Logged in again: article 2 is skipped, article 1 is posted.
  ASSERT_TRUE(program.LogIn(blog));
  program.Post();
  EXPECT_EQ(After(program.window, publish::kAlreadyPosted), std::vector<Text>{rows[1][1]});
  // Sent is what counts: the blog takes a title it holds at the same publish
  // time for a repeat and keeps one copy.
  ASSERT_EQ(blog.SaveRequests().size(), 3u) << text::TextToUtf8(program.window.LogText());
  EXPECT_EQ(PostRecords(dir.path()).back(), std::make_pair(first, 302));
}

}  // namespace
}  // namespace ferrowick::history
