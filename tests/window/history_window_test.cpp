// The history through the real window (offscreen): the right-click menus of
// the two report views, and a second scrape with 只采集新文章 ticked.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>

#include <chrono>

#include "history/history_store.h"
#include "history/messages.h"
#include "sample_site.h"
#include "scrape/messages.h"
#include "text/codecs.h"
#include "window_fixture.h"

namespace ferrowick::app::testing {
namespace {

using text::Utf8ToText;
using ui::Table;

// Checks `done` before the deadline, so a condition that already holds returns true without
// serving an event. The window thread must keep running its event loop here, since work handed to
// it by other threads is only carried out in processEvents. When `limit` passes it returns false
// instead of hanging, so callers wrap it in ASSERT_TRUE.
bool ServeWithin(const std::function<bool()>& done,
                 std::chrono::milliseconds limit = std::chrono::seconds(20)) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

// Each test gets a fresh folder, a local site of 2 list pages with 3 articles each, and a program
// opened on both. One scrape therefore finds 6 links, the number the tests' totals are built from.
class HistoryWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    sample_site::SiteOptions options;
    options.list_pages = 2;
    options.articles_per_page = 3;
    site_ = std::make_unique<sample_site::SampleSite>(options);
    ASSERT_TRUE(site_->Start(0));
    CoreActions actions = DefaultCoreActions();
    actions.attach_skin = nullptr;
    actions.load_account = [](ui::Window& window, const std::filesystem::path&) {
      // The field has a trailing "/" while the records in the forget test have none; that test
      // passes only if both count as the same blog.
      window.SetFieldText(ui::kFieldSite, "http://blog.test/");
    };
    actions.save_account = nullptr;
    program_ = std::make_unique<Program>(dir_.path(), std::move(actions));
    program_->Open();
    const QString root = QString::fromStdString(site_->Root());
    Field(ui::kFieldTarget)->setText(root + "/news/list.html");
    Field(ui::kFieldLinkPrefix)->setText(root);
    Field(ui::kFieldPageCount)->setText("2");
    program_->link_rule().Set(sample_site::kLinkRule);
  }
  // The job thread and the pool must be at rest before the exit routine runs and the program is
  // destroyed. The wait's result is ignored, so after 20 seconds the teardown goes on regardless.
  void TearDown() override {
    ServeWithin([this] {
      return !program_->job_thread().IsRunning() &&
             program_->job_pool().State() == threads::PoolState::kClosed;
    });
    program_->RunExitRoutine();
    program_.reset();
  }

  QLineEdit* Field(std::string_view name) { return program_->window().Field(name); }
  ui::Window& core() { return program_->core_window(); }
  int Count(std::string_view prefix_utf8) {
    const text::Text log = core().LogText();
    // The "] " that ends a line's time anchors the match to the start of the message, so the same
    // words further inside a message don't count. Text may follow the prefix.
    const text::Text prefix = "] " + Utf8ToText(prefix_utf8);
    int n = 0;
    for (std::size_t at = log.find(prefix); at != std::string::npos; at = log.find(prefix, at + 1))
      ++n;
    return n;
  }
  // The log keeps the messages of earlier runs, so the caller passes how many have finished: 0 for
  // the first scrape, 1 for the second. A wrong number makes the wait time out.
  void Scrape(int runs_before) {
    program_->window().Button("按钮_开始任务")->click();
    ASSERT_TRUE(ServeWithin([&] { return Count(scrape::kJobDone) == runs_before + 1; }));
  }
  // Answers the next confirmation with `answer`.
  void AnswerNextQuestion(QMessageBox::StandardButton answer) {
    // Call this before triggering the action: the modal box blocks inside trigger() with its own
    // event loop, and that loop fires this timer.
    QTimer::singleShot(0, [answer] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      box->button(answer)->click();
    });
  }

  TempDir dir_;
  std::unique_ptr<sample_site::SampleSite> site_;
  std::unique_ptr<Program> program_;
};

TEST_F(HistoryWindow, ClearListEmptiesThatTableInTheWindowOnly) {
  Scrape(0);
  ASSERT_EQ(core().RowCount(Table::kLinks), 6);
  ASSERT_EQ(core().RowCount(Table::kResults), 6);
  MainWindow& window = program_->window();
  EXPECT_TRUE(window.Results()->actions().contains(window.MenuAction(Table::kResults, kClearList)));
  EXPECT_TRUE(
      window.Results()->actions().contains(window.MenuAction(Table::kResults, kForgetPosts)));
  EXPECT_EQ(window.Links()->actions(),
            QList<QAction*>{window.MenuAction(Table::kLinks, kClearList)});
  // With this policy Qt builds the right-click menu from the widget's actions(), so the lists
  // checked above are the menus themselves.
  EXPECT_EQ(window.Results()->contextMenuPolicy(), Qt::ActionsContextMenu);

  window.MenuAction(Table::kResults, kClearList)->trigger();
  EXPECT_EQ(core().RowCount(Table::kResults), 0);
  EXPECT_EQ(window.Results()->model()->rowCount(), 0);
  EXPECT_EQ(core().RowCount(Table::kLinks), 6);
  window.MenuAction(Table::kLinks, kClearList)->trigger();
  EXPECT_EQ(core().RowCount(Table::kLinks), 0);
  EXPECT_EQ(window.Links()->model()->rowCount(), 0);

  // The history keeps what was fetched: with 只采集新文章 nothing is fetched again.
  window.CheckBox(ui::kCheckNewArticlesOnly)->setChecked(true);
  Scrape(1);
  // The site's count runs over both scrapes, so 6 means the second one requested no article.
  EXPECT_EQ(site_->ArticleRequests(), 6);
  EXPECT_EQ(core().RowCount(Table::kLinks), 6);
  EXPECT_EQ(core().RowCount(Table::kResults), 0);
  EXPECT_EQ(Count(scrape::kAlreadyFetched), 6);
}

TEST_F(HistoryWindow, SecondScrapeWithOnlyNewArticlesFetchesNothingAgain) {
  program_->window().CheckBox(ui::kCheckNewArticlesOnly)->setChecked(true);
  Scrape(0);
  EXPECT_EQ(site_->ArticleRequests(), 6);
  Scrape(1);  // twelve links in the table now, all fetched before
  EXPECT_EQ(site_->ArticleRequests(), 6);
  EXPECT_EQ(core().RowCount(Table::kResults), 6);
  // The first run skips nothing; the second lists the 6 links again and skips all 6 + 6 rows.
  EXPECT_EQ(Count(scrape::kAlreadyFetched), 12);

  program_->window().CheckBox(ui::kCheckNewArticlesOnly)->setChecked(false);
  Scrape(2);  // off: every row of the table is fetched again, as without a history
  // The third run appends 6 more links to the 12, so 18 rows are fetched on top of the first 6.
  EXPECT_EQ(site_->ArticleRequests(), 6 + 18);
  EXPECT_EQ(core().RowCount(Table::kResults), 6 + 18);
}

// The window's exit routine merges the history's write-ahead log into the
// file and cuts it to nothing: the merge of the run's background tidying
// would die with the process.
TEST_F(HistoryWindow, TheExitRoutineMergesTheWriteAheadLog) {
  Scrape(0);
  Scrape(1);
  // The done message can be logged while the thread or pool is still finishing, so wait for both
  // before looking at the log's size.
  ASSERT_TRUE(ServeWithin([this] {
    return !program_->job_thread().IsRunning() &&
           program_->job_pool().State() == threads::PoolState::kClosed;
  }));
  const std::filesystem::path log = dir_.path() / "ferrowick.db-wal";
  ASSERT_GT(std::filesystem::file_size(log), 0u);
  // TearDown calls the exit routine once more, so it has to bear a second call.
  program_->RunExitRoutine();
  EXPECT_EQ(std::filesystem::file_size(log), 0u);
  EXPECT_GT(std::filesystem::file_size(dir_.path() / "ferrowick.db"), 0u);
}

TEST_F(HistoryWindow, ForgetPostsAsksFirstAndRemovesOnlyThisBlogsRecords) {
  {
    history::HistoryStore store(dir_.path());
    // Two equal records for this blog and one for another: duplicates are stored separately, which
    // is why the message below reports 2.
    for (const char* site : {"http://blog.test", "http://blog.test", "http://other.test"}) {
      store.RecordPost({.site = site, .title_hash = "t", .title = "t", .status = 302});
    }
  }
  auto remaining = [this] {
    // A new store for each look reads what is on disk, not something the window holds.
    history::HistoryStore store(dir_.path());
    return std::pair{store.PostedBefore("http://blog.test", std::nullopt, "t"),
                     store.PostedBefore("http://other.test", std::nullopt, "t")};
  };
  QAction* forget = program_->window().MenuAction(Table::kResults, kForgetPosts);
  AnswerNextQuestion(QMessageBox::No);
  forget->trigger();
  EXPECT_EQ(remaining(), (std::pair{true, true}));

  AnswerNextQuestion(QMessageBox::Yes);
  forget->trigger();
  // The removal is confirmed through the log, so serve events until its message arrives before
  // reading the store.
  ASSERT_TRUE(ServeWithin([&] { return Count(history::kPostsForgotten) == 1; }));
  EXPECT_EQ(Count(std::string(history::kPostsForgotten) + "2"), 1);
  EXPECT_EQ(remaining(), (std::pair{false, true}));
}

}  // namespace
}  // namespace ferrowick::app::testing
