// ferrowick-run post: the rows of the run directory's last scrape, as its
// history store kept them, posted last to first as the posting button posts
// the Results table, to the category given or the one the window saved.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>

#include "account/profile_file.h"
#include "account/rule_form.h"
#include "cli/cli_rig.h"
#include "cli/failing_blog.h"
#include "cli/post_records.h"
#include "demo-blog/demo_blog.h"
#include "history/content_hash.h"
#include "history/history_openers.h"
#include "history/history_store.h"
#include "history/post_record.h"
#include "publish/numeric_references.h"
#include "publish/publish_rig.h"

namespace ferrowick::cli::testing {
namespace {

using publish::testing::kPassword;

// Holds just the two fields a blog post is compared on; the other fields of a JSON Lines row, such
// as its id and url, are dropped while parsing.
struct JsonRow {
  std::string title;
  std::string content;
};

// Cuts the output at each '\n' and parses every piece as one JSON object, keeping the order of the
// lines. Text after the last newline is not read, so "a\nb\n" and "a\nb\nc" both give two pieces.
// A line that is not JSON, or lacks title or content, throws and so fails the test.
std::vector<JsonRow> JsonRows(const std::string& out) {
  std::vector<JsonRow> rows;
  std::size_t start = 0;
  for (std::size_t end; (end = out.find('\n', start)) != std::string::npos; start = end + 1) {
    const nlohmann::json row = nlohmann::json::parse(out.substr(start, end - start));
    rows.push_back({row.at("title").get<std::string>(), row.at("content").get<std::string>()});
  }
  return rows;
}

// A text as the blog stores it: characters beyond the BMP as the numeric
// references the posting sends, blanks at either end trimmed.
std::string AsStored(const std::string& utf8) {
  std::string text = publish::ReferenceBeyondBmp(utf8);
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  // A text of blanks alone has no first character to keep; without this return, substr would be
  // called with npos and throw.
  if (first == std::string::npos) return "";
  // The length counts both ends: for "  ab " first is 2 and the last non-blank is at 3, so 3 - 2 +
  // 1 = 2 characters remain.
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// Hands the password to the child through its environment, so the argument lists in these tests
// need no password option.
ChildOptions WithPassword() {
  ChildOptions options;
  options.set_env = {std::string("FERROWICK_PASSWORD=") + kPassword};
  return options;
}

// Writes the category into user.ini as a saved window setting. The section and key names go
// through Utf8ToText because the file is addressed in the window's encoding, while the category is
// plain digits here. A failed ASSERT leaves only this helper; the calling test is marked failed
// but runs on.
void SaveCategory(const std::filesystem::path& run_directory, const std::string& category) {
  ASSERT_TRUE(account::WriteProfileString(run_directory / "user.ini", text::Utf8ToText("规则"),
                                          text::Utf8ToText("组合框1"), category));
}

TEST(PostCommand, PostsTheLastScrapesRowsLastToFirstToTheGivenOrSavedCategory) {
  struct Case {
    std::string name;
    std::vector<std::string> category_args;
    std::string saved;  // empty: none saved
    int category;       // the "sort" the blog gets
  };
  for (const Case& c : std::vector<Case>{
           {"given", {"--category", "2"}, "", 2},
           {"saved from the window", {}, "3", 3},
           {"given over the saved one", {"--category", "1"}, "3", 1},
           {"none", {}, "", 0},
       }) {
    SCOPED_TRACE(c.name);
    // Each case gets its own rig and blog, so a category saved for one case cannot decide the
    // next, and the post counts start afresh.
    ScrapeRig rig;
    demo_blog::DemoBlog blog(publish::testing::BlogRig::DefaultOptions());
    ASSERT_GT(blog.Start(0), 0);
    if (!c.saved.empty()) SaveCategory(rig.run_directory, c.saved);

    // With "-" the rows take standard output and the log lines go to standard error, so all of
    // scraped.out can be parsed as rows.
    const ChildResult scraped = RunProgram(rig.Args("scrape", {"--json", "-"}));
    ASSERT_EQ(scraped.status, 0) << scraped.err;
    std::vector<JsonRow> rows = JsonRows(scraped.out);
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_TRUE(blog.Posts().empty());

    // Built by hand, not with rig.Args: the command gets the run directory and the blog but no
    // list address, so the rows can come only from what the scrape left in that directory.
    std::vector<std::string> args = {"post",   "--dir",     rig.run_directory.string(),
                                     "--site", blog.SiteAddress(), "--account", "admin"};
    args.insert(args.end(), c.category_args.begin(), c.category_args.end());
    // Read after the scrape, whose own list requests are thereby counted in; an equal number after
    // posting shows that the post run asked for no list page.
    const int list_requests = rig.site.ListRequests();
    const ChildResult posted = RunProgram(args, WithPassword());
    ASSERT_EQ(posted.status, 0) << posted.err;
    EXPECT_EQ(rig.site.ListRequests(), list_requests) << "post fetches nothing";
    const std::vector<std::string> messages = Messages(posted.out);
    EXPECT_EQ(Count(messages, "正在采集内容:"), 0);
    EXPECT_EQ(Count(messages, "正在发布："), 6);
    EXPECT_EQ(messages.back(), "本次运行：发布 6 篇（失败 0 篇）");

    // After the reversal, rows[0] is the sixth scraped article, which is the one expected as the
    // blog's first post, so both lists can be walked with one index.
    std::reverse(rows.begin(), rows.end());
    const std::vector<demo_blog::Post> posts = blog.Posts();
    ASSERT_EQ(posts.size(), rows.size());
    for (std::size_t i = 0; i < posts.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(posts[i].title, AsStored(rows[i].title));
      EXPECT_EQ(posts[i].content, AsStored(rows[i].content));
      EXPECT_EQ(posts[i].sort, c.category);
    }
  }
}

// The window's scrape records its rows through the same history opener as
// ferrowick-run's: a scrape made there is the one `post` posts.
TEST(PostCommand, PostsTheRowsOfAScrapeTheWindowMade) {
  ScrapeRig rig;
  demo_blog::DemoBlog blog(publish::testing::BlogRig::DefaultOptions());
  ASSERT_GT(blog.Start(0), 0);
  MemoryWindow window;
  {
    scrape::SharedText rule;
    rule.Set(sample_site::kLinkRule);
    threads::Thread job_thread;
    threads::ThreadPool pool;
    window.SetFieldText(ui::kFieldTarget, rig.site.Root() + "/news/list.html");
    window.SetFieldText(ui::kFieldPageCount, "2");
    window.SetFieldText(ui::kFieldLinkPrefix, rig.site.Root());
    scrape::ScrapeContext context{.window = &window,
                                  .run_directory = rig.run_directory,
                                  .take_rules = ferrowick::account::WindowRules(window, rule),
                                  .job_thread = &job_thread,
                                  .job_pool = &pool,
                                  .open_history = history::ArticleHistoryIn(rig.run_directory)};
    scrape::RunScrapeJob(context);
  }
  const auto rows = window.Rows(ui::Table::kResults);
  ASSERT_EQ(rows.size(), 6u);

  const ChildResult posted =
      RunProgram({"post", "--dir", rig.run_directory.string(), "--site", blog.SiteAddress(),
                  "--account", "admin", "--category", "3"},
                 WithPassword());
  ASSERT_EQ(posted.status, 0) << posted.err;
  const std::vector<demo_blog::Post> posts = blog.Posts();
  ASSERT_EQ(posts.size(), rows.size());
  for (std::size_t i = 0; i < posts.size(); ++i) {
    SCOPED_TRACE(i);
    const std::vector<text::Text>& row = rows[rows.size() - 1 - i];
    EXPECT_EQ(posts[i].title, AsStored(text::TextToUtf8(row[1])));
    EXPECT_EQ(posts[i].content, AsStored(text::TextToUtf8(row[2])));
    EXPECT_EQ(posts[i].sort, 3);
  }
}

TEST(PostCommand, WithoutAScrapeOnRecordGivesTwoAndPostsNothing) {
  ScrapeRig rig;
  demo_blog::DemoBlog blog(publish::testing::BlogRig::DefaultOptions());
  ASSERT_GT(blog.Start(0), 0);
  const std::vector<std::string> args = {"post",   "--dir",           rig.run_directory.string(),
                                         "--site", blog.SiteAddress(), "--account", "admin"};
  // No history store at all, then one that holds no scrape run.
  for (const bool store : {false, true}) {
    SCOPED_TRACE(store ? "a store without scrape runs" : "no store");
    // The object lives only for this statement, so the store is created and closed again before
    // the child opens the directory. The pass without a store has to come first, since this one
    // leaves its store behind.
    if (store) history::HistoryStore made(rig.run_directory);
    const ChildResult result = RunProgram(args, WithPassword());
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find("ferrowick-run: no scrape is on record in "), std::string::npos)
        << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    // No login is recorded either: the command gives up before it signs in to the blog, not merely
    // before it posts.
    EXPECT_TRUE(blog.Logins().empty());
    EXPECT_TRUE(blog.Posts().empty());
  }
}

TEST(PostCommand, ScrapesLastRowsAreWhatIsPostedAndSkippedPerTheSavedRules) {
  ScrapeRig rig;
  demo_blog::DemoBlog blog(publish::testing::BlogRig::DefaultOptions());
  ASSERT_GT(blog.Start(0), 0);
  const std::vector<std::string> post_args = {"post", "--dir", rig.run_directory.string(),
                                              "--site", blog.SiteAddress(), "--account", "admin"};
  // `all` posts the first page's three articles and saves nothing of its
  // rules; a scrape of both pages then becomes the last one.
  ASSERT_EQ(RunProgram(rig.Args("all", {"--site", blog.SiteAddress(), "--account", "admin"}, 1),
                       WithPassword())
                .status,
            0);
  ASSERT_EQ(blog.SaveRequests().size(), 3u);
  // Fetches the default two pages, so this last scrape holds six rows, among them the three
  // articles that `all` has already posted.
  ASSERT_EQ(RunProgram(rig.Args("scrape")).status, 0);

  // 跳过已发布 off (as the window saved nothing): all six are sent.
  const ChildResult every = RunProgram(post_args, WithPassword());
  ASSERT_EQ(every.status, 0) << every.err;
  EXPECT_EQ(Count(Messages(every.out), "正在发布："), 6);
  // 3 requests from `all` plus 6 from this run make 9: the three articles posted earlier were sent
  // a second time.
  EXPECT_EQ(blog.SaveRequests().size(), 9u);

  // With 跳过已发布 saved ticked, nothing of the same scrape goes again.
  ASSERT_TRUE(account::WriteProfileString(rig.run_directory / "user.ini",
                                          text::Utf8ToText("规则"),
                                          text::Utf8ToText("选择框_跳过已发布"), "1"));
  // The same arguments as before; the setting in user.ini is all that changed. The preceding run
  // posted all six rows, so each is now skipped and the request count stays at 9.
  const ChildResult skipped = RunProgram(post_args, WithPassword());
  ASSERT_EQ(skipped.status, 0) << skipped.err;
  const std::vector<std::string> messages = Messages(skipped.out);
  EXPECT_EQ(Count(messages, "已发布，跳过："), 6) << skipped.out;
  EXPECT_EQ(Count(messages, "正在发布："), 0);
  EXPECT_EQ(blog.SaveRequests().size(), 9u);
}

// The summary says what happened when nothing could be posted: the login
// failed (status 3), or the last scrape found no rows (no login at all).
TEST(PostCommand, TheSummarySaysWhenTheLoginFailedOrThereWasNothingToPost) {
  demo_blog::DemoBlog blog(publish::testing::BlogRig::DefaultOptions());
  ASSERT_GT(blog.Start(0), 0);
  struct Case {
    std::string name;
    std::string site;
    std::string password;
    bool rows;  // the last scrape found the six articles, else none
    int status;
    std::string summary;
  };
  for (const Case& c : std::vector<Case>{
           {"wrong password", blog.SiteAddress(), "not the password", true, 3,
            "本次运行：登录失败"},
           {"unreachable blog",
            "http://127.0.0.1:" + std::to_string(publish::testing::ClosedPort()), kPassword, true,
            3, "本次运行：登录失败"},
           {"no rows", blog.SiteAddress(), kPassword, false, 0, "本次运行：发布 0 篇（失败 0 篇）"},
       }) {
    SCOPED_TRACE(c.name);
    ScrapeRig rig;
    // A link rule that matches nothing on the list pages.
    if (!c.rows) {
      std::ofstream(rig.rule_file, std::ios::binary) << "<a href=\"(/nowhere/[0-9]+\\.html)\">";
    }
    ASSERT_EQ(RunProgram(rig.Args("scrape")).status, 0);
    const std::size_t logins = blog.Logins().size();

    ChildOptions options;
    options.set_env = {"FERROWICK_PASSWORD=" + c.password};
    for (const bool quiet : {false, true}) {
      SCOPED_TRACE(quiet ? "quiet" : "not quiet");
      std::vector<std::string> args = {
          "post", "--dir", rig.run_directory.string(), "--site", c.site, "--account", "admin"};
      if (quiet) args.push_back("--quiet");
      const ChildResult result = RunProgram(args, options);
      EXPECT_EQ(result.status, c.status) << result.err;
      const std::vector<std::string> messages = Messages(result.out);
      ASSERT_FALSE(messages.empty());
      EXPECT_EQ(messages.back(), c.summary);
      EXPECT_EQ(Count(messages, "正在发布："), 0);
    }
    if (!c.rows) EXPECT_EQ(blog.Logins().size(), logins) << "no rows, no login";
  }
  EXPECT_TRUE(blog.Posts().empty());
}

// The blog goes away after accepting the second post: the third fails.
TEST(PostCommand, AFailedPostAmongGoodOnesGivesOne) {
  sample_site::SiteOptions site;
  site.list_pages = 1;
  site.articles_per_page = 3;
  ScrapeRig rig(site);
  // Posting runs last to first, so articles 3 and 2 are accepted and article 1 is the one that
  // meets a closed blog.
  FailingBlog failing(2);
  demo_blog::DemoBlog& blog = failing.blog();
  ASSERT_EQ(RunProgram(rig.Args("scrape", {}, 1)).status, 0);
  const ChildResult result = RunProgram(
      {"post", "--dir", rig.run_directory.string(), "--site", blog.SiteAddress(), "--account",
       "admin"},
      WithPassword());
  EXPECT_EQ(result.status, 1) << result.err;
  const std::vector<std::string> messages = Messages(result.out);
  // The failed article gets a failure line in place of this one, hence 2 and not 3. The summary,
  // in contrast, counts all three as posted and names the failure separately.
  EXPECT_EQ(Count(messages, "正在发布："), 2) << result.out;
  EXPECT_EQ(Count(messages, "文章发布失败：" + sample_site::ArticleTitle(1)), 1) << result.out;
  EXPECT_EQ(messages.back(), "本次运行：发布 3 篇（失败 1 篇）");
  EXPECT_EQ(blog.Posts().size(), 2u);
}

// A text as an SQL blob literal, the way the history stores texts and hashes.
std::string Blob(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "X'";
  for (const unsigned char c : bytes) {
    out += kHex[c >> 4];
    out += kHex[c & 15];
  }
  return out + "'";
}

// A history an earlier version of the program wrote, schema version 2 made
// here by SQL: the last scrape's rows are posted with the addresses it kept,
// a post linked to an address skips only that address's row (not another
// address's row of the same text), and a post recorded without an address
// skips its title.
TEST(PostCommand, AnOlderHistoryLoadsAndPostsAsBefore) {
  TempDir dir;
  demo_blog::DemoBlog blog(publish::testing::BlogRig::DefaultOptions());
  ASSERT_GT(blog.Start(0), 0);
  const std::string site = history::SiteKey(blog.SiteAddress());
  const std::string first = "http://127.0.0.1:9/news/article-1.html";
  const std::string second = "http://127.0.0.1:9/news/article-2.html";
  const std::string third = "http://127.0.0.1:9/news/article-3.html";
  const std::string same = "Same title";
  const std::string by_title = "Posted before addresses were kept";
  std::string sql = R"sql(
CREATE TABLE schema_version (version INTEGER NOT NULL);
INSERT INTO schema_version (version) VALUES (2);
CREATE TABLE articles (id INTEGER PRIMARY KEY, url BLOB NOT NULL, fetched_at INTEGER NOT NULL,
  outcome BLOB NOT NULL, has_body INTEGER NOT NULL, content_hash TEXT NOT NULL);
CREATE INDEX articles_by_url ON articles (url, has_body);
CREATE INDEX articles_by_hash ON articles (content_hash);
CREATE TABLE posts (id INTEGER PRIMARY KEY, site BLOB NOT NULL, source_url BLOB,
  title_hash TEXT NOT NULL, title BLOB NOT NULL, category BLOB NOT NULL, postdate BLOB NOT NULL,
  status INTEGER NOT NULL, posted_at INTEGER NOT NULL);
CREATE INDEX posts_by_url ON posts (site, source_url, status);
CREATE INDEX posts_by_title ON posts (site, title_hash, status);
CREATE TABLE scrape_runs (id INTEGER PRIMARY KEY, started_at INTEGER NOT NULL, finished_at INTEGER);
CREATE TABLE scrape_rows (run INTEGER NOT NULL REFERENCES scrape_runs (id),
  position INTEGER NOT NULL, row_id BLOB NOT NULL, url BLOB NOT NULL, title BLOB NOT NULL,
  content BLOB NOT NULL, PRIMARY KEY (run, position));
INSERT INTO scrape_runs (id, started_at, finished_at) VALUES (1, 1767225600, 1767225660);
)sql";
  const struct {
    const char* id;
    const std::string& url;
    const std::string& title;
    const char* content;
  } rows[] = {{"1", first, same, "Same content"},
              {"2", second, same, "Same content"},
              {"3", third, by_title, "Other content"}};
  int position = 0;
  for (const auto& row : rows) {
    sql += "INSERT INTO articles (url, fetched_at, outcome, has_body, content_hash) VALUES (" +
           Blob(row.url) + ", 1767225601, " + Blob("200 OK") + ", 1, " +
           Blob(history::ArticleHash(row.title, row.content)) + ");\n";
    sql += "INSERT INTO scrape_rows VALUES (1, " + std::to_string(++position) + ", " +
           Blob(row.id) + ", " + Blob(row.url) + ", " + Blob(row.title) + ", " + Blob(row.content) +
           ");\n";
  }
  const auto post = [&](const std::string& source, const std::string& title) {
    return "INSERT INTO posts (site, source_url, title_hash, title, category, postdate, status, "
           "posted_at) VALUES (" +
           Blob(site) + ", " + source + ", " + Blob(history::TitleHash(title)) + ", " +
           Blob(title) + ", X'', X'', 302, 1767225700);\n";
  };
  sql += post(Blob(first), same) + post("NULL", by_title);
  RunSql(dir.path(), sql);
  ASSERT_TRUE(account::WriteProfileString(dir.path() / "user.ini", text::Utf8ToText("规则"),
                                          text::Utf8ToText("选择框_跳过已发布"), "1"));

  const ChildResult run = RunProgram(
      {"post", "--dir", dir.path().string(), "--site", blog.SiteAddress(), "--account", "admin"},
      WithPassword());
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> messages = Messages(run.out);
  EXPECT_EQ(Count(messages, "已发布，跳过："), 2) << run.out;
  EXPECT_EQ(Count(messages, "已发布，跳过：" + by_title), 1);
  EXPECT_EQ(Count(messages, "正在发布：" + same), 1);
  ASSERT_EQ(blog.SaveRequests().size(), 1u);
  const std::vector<StoredPost> posts = StoredPosts(dir.path());
  ASSERT_EQ(posts.size(), 3u);
  EXPECT_EQ(posts.back(), (StoredPost{.title = same, .source_url = second, .status = 302}));

  // The file is brought to the current schema and keeps its rows, which
  // belong to the first task.
  history::HistoryStore store(dir.path());
  EXPECT_EQ(store.SchemaVersion(), history::kSchemaVersion);
  const std::optional<history::LastScrape> last = store.LastScrapeRun();
  ASSERT_TRUE(last);
  ASSERT_EQ(last->rows.size(), 3u);
  EXPECT_EQ(last->rows[1].url, second);
}

}  // namespace
}  // namespace ferrowick::cli::testing
