// Scrapes from the sample site and posts to the demo blog with the history
// store in a temporary run directory: what 只采集新文章 and 跳过已发布 skip,
// and that with both off every run does what it did without a history.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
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
  void Post() { publish::RunPosting(publish_context); }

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

}  // namespace
}  // namespace ferrowick::history
