// A history that cannot be opened, and two programs on one run directory: the
// scrape and the posting still fill and send every row, with one log line
// that says why nothing is skipped or recorded.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <thread>

#include "account/rule_form.h"
#include "demo-blog/demo_blog.h"
#include "history/history_openers.h"
#include "history/messages.h"
#include "publish/login.h"
#include "publish/posting.h"
#include "sample_site.h"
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

// Drops what each log line carries up to and including its first "] ", so a message compares
// without its prefix. The result is UTF-8, the encoding of the literals and prefixes the tests
// look for.
std::vector<std::string> Messages(MemoryWindow& window) {
  std::vector<std::string> out;
  for (const Text& line : text::Split(window.LogText(), "\r\n")) {
    out.push_back(text::TextToUtf8(line.substr(line.find("] ") + 2)));
  }
  return out;
}

// rfind with position 0 can match only at the start, so a prefix found later in a message adds
// nothing. The log is read afresh on each call and counts cover the window's whole life.
int CountStartingWith(MemoryWindow& window, std::string_view prefix) {
  int n = 0;
  for (const std::string& m : Messages(window)) n += m.rfind(prefix, 0) == 0;
  return n;
}

// One program's window with both options ticked: scrape, log in, post.
struct Program {
  Program(const std::filesystem::path& run_dir, sample_site::SampleSite& site, OpenOptions options)
      : Program(run_dir, site.Root(), options) {}
  Program(const std::filesystem::path& run_dir, const std::string& site_root, OpenOptions options) {
    rule.Set(sample_site::kLinkRule);
    window.SetFieldText(ui::kFieldTarget, site_root + "/news/list.html");
    window.SetFieldText(ui::kFieldLinkPrefix, site_root);
    window.SetFieldText(ui::kFieldPageCount, "3");
    window.SetFieldText(ui::kFieldAccount, "admin");
    window.SetFieldText(ui::kFieldPassword, "pw");
    window.SetChecked(ui::kCheckNewArticlesOnly, true);
    window.SetChecked(ui::kCheckSkipPosted, true);
    scrape_context = {.window = &window,
                      .run_directory = run_dir,
                      .take_rules = ferrowick::account::WindowRules(window, rule),
                      .job_thread = &job_thread,
                      .job_pool = &job_pool,
                      .open_history = ArticleHistoryIn(run_dir, options)};
    publish_context = {
        .window = &window, .session = &session, .open_history = PostingHistoryIn(run_dir, options)};
  }
  void ScrapeAndPost(demo_blog::DemoBlog& blog) { ScrapeAndPost(blog.SiteAddress()); }
  void ScrapeAndPost(const std::string& blog_address) {
    scrape::RunScrapeJob(scrape_context);
    session.SetSite(blog_address);
    ASSERT_TRUE(publish::RunLogin(publish_context));
    publish_context.rules = ferrowick::account::ReadRulesFrom(window);
    publish::RunPosting(publish_context);
  }

  MemoryWindow window;
  scrape::SharedText rule;
  threads::Thread job_thread;
  threads::ThreadPool job_pool;
  publish::Session session;
  scrape::ScrapeContext scrape_context;
  publish::PublishContext publish_context;
};

sample_site::SiteOptions Site() {
  sample_site::SiteOptions options;
  options.list_pages = 3;
  options.articles_per_page = 3;
  options.article_bytes = 2048;
  return options;
}

demo_blog::Options Blog() {
  demo_blog::Options options;
  // Must equal the password typed into the window in Program, or the login fails.
  options.password = "pw";
  return options;
}

// GoogleTest builds a new fixture for each test, so the folder starts empty and the request counts
// start at zero.
class HistoryFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(site_.Start(0));
    ASSERT_GT(blog_.Start(0), 0);
  }
  std::filesystem::path Db() const { return dir_.path() / "ferrowick.db"; }

  // Scrapes and posts twice (two days) with both options on against a store
  // that cannot be opened: every article each time, every row posted each
  // time, and per run one line naming why.
  void ExpectEverythingDoneWithOneLinePerRun(std::string_view reason) {
    // The short busy timeout keeps the locked-file case quick, since four opens run into the lock.
    Program program(dir_.path(), site_, {.busy_timeout_ms = 100});
    program.ScrapeAndPost(blog_);
    // Without this the second scrape would also fetch the nine links still in the table, 9 + 18 =
    // 27 requests instead of 18. The log is kept, so the message counts below span both runs.
    program.window.ClearTables();
    program.ScrapeAndPost(blog_);
    EXPECT_EQ(site_.ArticleRequests(), 18);
    EXPECT_EQ(program.window.RowCount(Table::kResults), 9);
    EXPECT_EQ(blog_.SaveRequests().size(), 18u);
    EXPECT_EQ(CountStartingWith(program.window, "正在发布："), 18);
    EXPECT_EQ(CountStartingWith(program.window, kOpenFailed), 4);  // two scrapes, two postings
    for (const std::string& m : Messages(program.window)) {
      if (m.rfind(kOpenFailed, 0) == 0) {
        // Compares the whole remainder of the line, so text after the reason would fail too.
        EXPECT_EQ(m.substr(kOpenFailed.size()), reason);
      }
    }
    EXPECT_EQ(CountStartingWith(program.window, "已采集，跳过："), 0);
    EXPECT_EQ(CountStartingWith(program.window, "已发布，跳过："), 0);
  }

  TempDir dir_;
  sample_site::SampleSite site_{Site()};
  demo_blog::DemoBlog blog_{Blog()};
};

TEST_F(HistoryFaults, AGarbageFile) {
  const std::string garbage(10000, '\x5A');
  // The temporary stream closes at the end of this statement, so all 10000 bytes are on disk
  // before the store is opened.
  std::ofstream(Db(), std::ios::binary) << garbage;
  ExpectEverythingDoneWithOneLinePerRun("file is not a database");
  std::ifstream in(Db(), std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), garbage);  // left as it was
}

TEST_F(HistoryFaults, AFileAnotherProgramHoldsLocked) {
  { HistoryStore{dir_.path()}; }
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(Db().c_str(), &other), SQLITE_OK);
  // sqlite3_open alone takes no lock; this transaction does, and it stays open until the
  // connection closes after both runs.
  ASSERT_EQ(sqlite3_exec(other, "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE;", nullptr,
                         nullptr, nullptr),
            SQLITE_OK);
  ExpectEverythingDoneWithOneLinePerRun("database is locked");
  sqlite3_close(other);
}

TEST_F(HistoryFaults, AFolderThatCannotBeWritten) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes into any folder";
  chmod(dir_.path().c_str(), 0500);
  ExpectEverythingDoneWithOneLinePerRun("unable to open database file");
  // Reached even when expectations fail, because the helper's checks do not end the test.
  chmod(dir_.path().c_str(), 0700);
}

// What root meets too: the store's name taken by a folder.
TEST_F(HistoryFaults, ANameThatCannotBecomeAFile) {
  // SQLite cannot open a folder as a database file, so the reason matches that of the unwritable
  // folder.
  std::filesystem::create_directory(Db());
  ExpectEverythingDoneWithOneLinePerRun("unable to open database file");
}

// The second program of the test below: this test binary started again with
// the run directory, the site and the blog in its environment.
TEST(HistorySecondProgram, ScrapesAndPostsWhenStartedAsOne) {
  const char* run_dir = std::getenv("FERROWICK_SECOND_RUN_DIR");
  if (run_dir == nullptr) GTEST_SKIP() << "only as the second program";
  Program program(run_dir, std::getenv("FERROWICK_SECOND_SITE"), {});
  program.ScrapeAndPost(std::getenv("FERROWICK_SECOND_BLOG"));
  EXPECT_EQ(CountStartingWith(program.window, kOpenFailed), 0)
      << text::TextToUtf8(program.window.LogText());
  EXPECT_EQ(CountStartingWith(program.window, kWriteFailed), 0);
  EXPECT_EQ(CountStartingWith(program.window, "所有文章发布完成~！"), 1);
}

TEST_F(HistoryFaults, TwoProgramsOnOneRunDirectoryAtOnce) {
  // Two programs: this one, and this binary again as a process of its own.
  const std::string command = "FERROWICK_SECOND_RUN_DIR='" + dir_.path().string() +
                              "' FERROWICK_SECOND_SITE='" + site_.Root() +
                              "' FERROWICK_SECOND_BLOG='" + blog_.SiteAddress() + "' '" +
                              std::filesystem::read_symlink("/proc/self/exe").string() +
                              "' --gtest_filter=HistorySecondProgram.* >/dev/null 2>&1";
  int second_status = -1;
  std::thread second([&] { second_status = std::system(command.c_str()); });
  Program first(dir_.path(), site_, {});
  Program third(dir_.path(), site_, {});  // and a second window in this one
  std::thread other([&] { third.ScrapeAndPost(blog_); });
  first.ScrapeAndPost(blog_);
  other.join();
  second.join();
  EXPECT_EQ(second_status, 0);
  for (Program* program : {&first, &third}) {
    EXPECT_EQ(CountStartingWith(program->window, kOpenFailed), 0)
        << text::TextToUtf8(program->window.LogText());
    EXPECT_EQ(CountStartingWith(program->window, kWriteFailed), 0);
    EXPECT_EQ(CountStartingWith(program->window, "所有文章发布完成~！"), 1);
  }
  // Each article reached the blog at least once and at most three times
  // (all may check before any records), and the file is whole.
  EXPECT_GE(blog_.SaveRequests().size(), 9u);
  EXPECT_LE(blog_.SaveRequests().size(), 27u);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(Db().c_str(), &db), SQLITE_OK);
  sqlite3_stmt* check = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(check), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(check, 0)), "ok");
  sqlite3_finalize(check);
  for (const auto& [sql, expected] :
       {std::pair{"SELECT count(*) FROM posts", blog_.SaveRequests().size()},
        // Each program skipped what another had fetched before it looked.
        std::pair{"SELECT count(DISTINCT url) FROM articles", std::size_t{9}}}) {
    sqlite3_stmt* count = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, sql, -1, &count, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(count), SQLITE_ROW);
    EXPECT_EQ(static_cast<std::size_t>(sqlite3_column_int(count, 0)), expected) << sql;
    sqlite3_finalize(count);
  }
  sqlite3_close(db);
}

}  // namespace
}  // namespace ferrowick::history
