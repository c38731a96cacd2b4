// Tasks through the real window (offscreen): the 任务 page makes a task,
// choosing a task fills the rule fields with its rules and the tables with its
// last scrape, each task's history is its own, and 导出规则 / 导入规则 carry
// the rules through a rule file.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include <chrono>
#include <fstream>

#include "account/saved_password.h"
#include "account/task_file.h"
#include "demo-blog/demo_blog.h"
#include "publish/blog_runs.h"
#include "sample_site.h"
#include "scrape/messages.h"
#include "text/codecs.h"
#include "window_fixture.h"

namespace ferrowick::app::testing {
namespace {

using text::Utf8ToText;
using ui::Table;

// Runs the calling thread's event loop until `done` holds or `limit` runs out. `done` is asked
// before the clock, so a condition that already holds returns true without handling a single
// event. Queued window work gets its turn inside the loop, which is why the tests wait here
// instead of sleeping.
bool ServeWithin(const std::function<bool()>& done,
                 std::chrono::milliseconds limit = std::chrono::seconds(20)) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

sample_site::SiteOptions Site(int pages, int per_page) {
  sample_site::SiteOptions options;
  options.list_pages = pages;
  options.articles_per_page = per_page;
  return options;
}

class TasksWindow : public ::testing::Test {
 protected:
  // The actions are changed before they are moved into the Program, and Open comes last, so the
  // window opens with the replaced `load_account` and its fixed site address.
  void SetUp() override {
    ASSERT_TRUE(first_site_.Start(0));
    ASSERT_TRUE(second_site_.Start(0));
    CoreActions actions = DefaultCoreActions();
    actions.attach_skin = nullptr;
    actions.load_account = [](ui::Window& window, const std::filesystem::path&) {
      window.SetFieldText(ui::kFieldSite, "http://blog.test/");
    };
    actions.save_account = nullptr;
    program_ = std::make_unique<Program>(dir_.path(), std::move(actions));
    program_->Open();
  }
  // The job thread must have stopped and the pool be closed before the exit routine runs. The
  // Program is then destroyed while the sites and the directory it works with still exist, since
  // those are members that outlive this call.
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
  const TaskPage& page() { return program_->window().Tasks(); }
  // The link rule is not an edit box, so it is set through `link_rule()` besides the three fields.
  // Callers pass the page count the site was built with: 2 for the first, 1 for the second.
  void PointAt(const sample_site::SampleSite& site, int pages) {
    const QString root = QString::fromStdString(site.Root());
    Field(ui::kFieldTarget)->setText(root + "/news/list.html");
    Field(ui::kFieldLinkPrefix)->setText(root);
    Field(ui::kFieldPageCount)->setText(QString::number(pages));
    program_->link_rule().Set(sample_site::kLinkRule);
  }
  // Counts log messages that begin with the prefix. The "] " in front ties a match to the text
  // right after a closing bracket, so the same words further inside a message are not counted. The
  // figure covers the whole log so far, so a test that repeats an action compares it with an
  // earlier count.
  int Count(std::string_view prefix_utf8) {
    const text::Text log = core().LogText();
    const text::Text prefix = "] " + Utf8ToText(prefix_utf8);
    int n = 0;
    for (std::size_t at = log.find(prefix); at != std::string::npos; at = log.find(prefix, at + 1))
      ++n;
    return n;
  }
  // Two waits are needed: the done message shows that the job reported its end, the second wait
  // that its thread and pool have wound down, so the next click or change of task meets no running
  // job. A failed ASSERT here leaves only this helper; the test body goes on.
  void Scrape() {
    const int before = Count(scrape::kJobDone);
    program_->window().Button("按钮_开始任务")->click();
    ASSERT_TRUE(ServeWithin([&] { return Count(scrape::kJobDone) == before + 1; }));
    ASSERT_TRUE(ServeWithin([this] {
      return !program_->job_thread().IsRunning() &&
             program_->job_pool().State() == threads::PoolState::kClosed;
    }));
  }
  // Fills the name box before clicking, since the new, copy and rename buttons all take their name
  // from it. Nothing is waited for: the tests read the result straight after the click.
  void MakeTask(const std::string& name, const char* button) {
    page().name->setText(QString::fromUtf8(name));
    program_->window().Button(button)->click();
  }

  // The sites differ in size so that a row count tells whose articles a table holds: 2 pages of 3
  // make 6 rows, 1 page of 4 makes 4.
  sample_site::SampleSite first_site_{Site(2, 3)};
  sample_site::SampleSite second_site_{Site(1, 4)};
  TempDir dir_;
  std::unique_ptr<Program> program_;
};

TEST_F(TasksWindow, OneTaskIsTheWindowAsBefore) {
  ASSERT_NE(page().tasks, nullptr);
  EXPECT_EQ(page().tasks->count(), 1);
  EXPECT_EQ(page().tasks->currentText(), QString::fromUtf8("默认任务"));
  // Opening the window wrote nothing.
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "user.ini"));
  // The page is laid out by Qt layouts, its controls inside it.
  QWidget* tab = program_->window().Tabs()->widget(program_->window().Tabs()->count() - 1);
  EXPECT_EQ(tab->objectName(), QString::fromUtf8("任务"));
  EXPECT_NE(tab->layout(), nullptr);
  EXPECT_TRUE(tab->isAncestorOf(page().tasks));
  for (const char* button : {"按钮_新建任务", "按钮_复制任务", "按钮_重命名任务", "按钮_删除任务",
                             "按钮_导出规则", "按钮_导入规则"}) {
    ASSERT_NE(program_->window().Button(button), nullptr) << button;
    EXPECT_TRUE(tab->isAncestorOf(program_->window().Button(button))) << button;
  }
}

TEST_F(TasksWindow, EachTaskScrapesItsSiteAndTheTablesShowTheChosenTasksLastScrape) {
  // These rules belong to the first task, chosen at the start. Making the second task has to keep
  // them, which the return to task 0 below checks.
  PointAt(first_site_, 2);
  MakeTask("第二", "按钮_新建任务");
  ASSERT_EQ(page().tasks->count(), 2);
  EXPECT_EQ(program_->current_task(), Utf8ToText("第二"));
  // A new task starts from the rules table's defaults.
  EXPECT_EQ(Field(ui::kFieldTarget)->text(), QString::fromUtf8(scrape::Rules().target));

  PointAt(second_site_, 1);
  Scrape();
  EXPECT_EQ(core().RowCount(Table::kResults), 4);
  EXPECT_TRUE(std::filesystem::exists(dir_.path() / "运行日志_第二.txt"));

  program_->ChooseTask(0);
  EXPECT_EQ(program_->current_task(), Utf8ToText("默认任务"));
  EXPECT_EQ(Field(ui::kFieldTarget)->text(),
            QString::fromStdString(first_site_.Root() + "/news/list.html"));
  EXPECT_EQ(core().RowCount(Table::kResults), 0);  // the first task never scraped
  Scrape();
  EXPECT_EQ(core().RowCount(Table::kResults), 6);

  program_->ChooseTask(1);
  EXPECT_EQ(Field(ui::kFieldTarget)->text(),
            QString::fromStdString(second_site_.Root() + "/news/list.html"));
  // The last scrape's rows may arrive after ChooseTask returns, so the test serves events until
  // all 4 are back.
  ASSERT_TRUE(ServeWithin([this] { return core().RowCount(Table::kResults) == 4; }));
  // Column 1 is the title, so the rows must come back with their text and not merely in the right
  // number.
  EXPECT_EQ(core().Cell(Table::kResults, 0, 1).empty(), false);

  // 只采集新文章 skips what this task fetched, and only that.
  program_->window().CheckBox(ui::kCheckNewArticlesOnly)->setChecked(true);
  // The log already holds earlier messages, so only the difference counts. The second site's 4
  // articles were all fetched by this task before, which makes 4 skips.
  const int skipped_before = Count(scrape::kAlreadyFetched);
  Scrape();
  EXPECT_EQ(Count(scrape::kAlreadyFetched) - skipped_before, 4);

  program_->ChooseTask(0);
  ASSERT_TRUE(ServeWithin([this] { return core().RowCount(Table::kResults) == 6; }));
  // The box of the first task is as that task saved it.
  EXPECT_FALSE(program_->window().CheckBox(ui::kCheckNewArticlesOnly)->isChecked());
  // Read from the task's file, not from the window: leaving the second task must have saved the
  // ticked box.
  EXPECT_EQ(account::ReadTask(dir_.path(), Utf8ToText("第二")).rules.new_articles_only, true);
}

TEST_F(TasksWindow, CopyRenameAndDeleteKeepTheFirstTask) {
  PointAt(first_site_, 2);
  // The copy becomes the chosen task and keeps the target, where a new task would show the
  // default. The rename that follows therefore acts on the copy, at index 1.
  MakeTask("副本", "按钮_复制任务");
  EXPECT_EQ(Field(ui::kFieldTarget)->text(),
            QString::fromStdString(first_site_.Root() + "/news/list.html"));
  MakeTask("改名后", "按钮_重命名任务");
  EXPECT_EQ(program_->current_task(), Utf8ToText("改名后"));
  EXPECT_EQ(page().tasks->itemText(1), QString::fromUtf8("改名后"));
  // A name that is taken makes nothing.
  MakeTask("默认任务", "按钮_新建任务");
  EXPECT_EQ(page().tasks->count(), 2);
  EXPECT_EQ(Count("任务未建立："), 1);
  program_->ChooseTask(0);
  program_->window().Button("按钮_重命名任务")->click();
  EXPECT_EQ(Count("默认任务不能重命名"), 1);
  // Counted from the directory: the first task and the renamed one. The old name 副本 must not
  // remain as a third.
  EXPECT_EQ(account::TaskNames(dir_.path()).size(), 2u);
}

TEST_F(TasksWindow, ExportAndImportCarryTheRulesThroughARuleFile) {
  PointAt(first_site_, 2);
  const std::filesystem::path file = dir_.path() / "shared.rules";
  page().rule_file->setText(QString::fromStdString(file.string()));
  program_->window().Button("按钮_导出规则")->click();
  ASSERT_TRUE(std::filesystem::exists(file));
  EXPECT_EQ(Count("规则已导出："), 1);

  // Target and link rule are both overwritten first, so the checks after the import can pass only
  // if the file brought them back. The line appended next names a rule the program does not know;
  // it must be logged as skipped without stopping the rest.
  Field(ui::kFieldTarget)->setText("http://elsewhere.test/");
  program_->link_rule().Set({});
  { std::ofstream(file, std::ios::app) << "编辑框_别的规则 = x\n"; }
  program_->window().Button("按钮_导入规则")->click();
  EXPECT_EQ(Count("规则已导入："), 1);
  EXPECT_EQ(Count("导入时跳过：编辑框_别的规则"), 1);
  EXPECT_EQ(Field(ui::kFieldTarget)->text(),
            QString::fromStdString(first_site_.Root() + "/news/list.html"));
  EXPECT_EQ(program_->link_rule().Get(), sample_site::kLinkRule);
  Scrape();
  EXPECT_EQ(core().RowCount(Table::kResults), 6);
}

// Two tasks through the whole window: each scrapes its own site, logs in to
// its own blog and posts there in the category chosen; choosing a task brings
// back its blog's login fields.
class TasksPosting : public TasksWindow {
 protected:
  // Stands in for the base SetUp instead of calling it, because the Program needs other actions.
  // The blogs start first, as `load_account` captures the first blog's address by value when the
  // lambda is made.
  void SetUp() override {
    ASSERT_GT(first_blog_.Start(0), 0);
    ASSERT_GT(second_blog_.Start(0), 0);
    ASSERT_TRUE(first_site_.Start(0));
    ASSERT_TRUE(second_site_.Start(0));
    CoreActions actions = DefaultCoreActions();
    actions.attach_skin = nullptr;
    actions.load_account = [site = first_blog_.SiteAddress()](ui::Window& window,
                                                              const std::filesystem::path&) {
      window.SetFieldText(ui::kFieldSite, site);
      window.SetFieldText(ui::kFieldAccount, "admin");
      window.SetFieldText(ui::kFieldPassword, kPassword);
    };
    actions.save_account = nullptr;
    actions.select_saved_category = nullptr;
    // Runs the real login, then raises `done_` and wakes the window thread so that Click notices.
    // A failed login counts too: `done_` tells that an action ended, not that it succeeded.
    actions.login = [this](publish::PublishContext& context) {
      const bool ok = publish::RunBlogLogin(context);
      ++done_;
      WakeWindowThread();
      return ok;
    };
    actions.posting = [this](publish::PublishContext& context) {
      publish::RunBlogPosting(context);
      ++done_;
      WakeWindowThread();
    };
    program_ = std::make_unique<Program>(dir_.path(), std::move(actions));
    program_->Open();
  }
  // The base part runs first, so the Program is gone before the secret is replaced. The call names
  // a blog address and account but no directory, so the secret is not covered by the temporary
  // directory and is reset here.
  void TearDown() override {
    TasksWindow::TearDown();
    account::StoreBlogSecret(ui::BlogKind::kEmlog6, text::Text(second_blog_.SiteAddress()), "admin",
                             {});
  }
  // The count is taken before the click, so an action that ends very quickly is still seen as a
  // change.
  void Click(const char* button) {
    const int before = done_;
    program_->window().Button(button)->click();
    ServeUntil([&] { return done_ > before; });
  }
  // The box is empty until a login has filled it, so call this after one. Were the id still absent
  // after the wait, `findText` would give -1 and the box would have no selection.
  void ChooseCategory(const QString& id) {
    QComboBox* box = program_->window().Categories();
    ServeWithin([&] { return box->findText(id) >= 0; });
    box->setCurrentIndex(box->findText(id));
  }

  static constexpr char kPassword[] = "demo-Pa55";
  static demo_blog::Options BlogOptions() {
    demo_blog::Options options;
    options.password = kPassword;
    return options;
  }
  demo_blog::DemoBlog first_blog_{BlogOptions()};
  demo_blog::DemoBlog second_blog_{BlogOptions()};
  std::atomic<int> done_ = 0;
};

TEST_F(TasksPosting, EachTaskPostsToItsOwnBlogAndCategory) {
  PointAt(first_site_, 2);
  Scrape();
  Click("按钮_登录");
  ChooseCategory("2");
  Click("按钮5");
  ASSERT_EQ(first_blog_.Posts().size(), 6u);

  MakeTask("第二", "按钮_新建任务");
  EXPECT_EQ(core().RowCount(Table::kResults), 0);
  EXPECT_EQ(program_->window().Categories()->count(), 0);
  Field(ui::kFieldSite)->setText(QString::fromStdString(second_blog_.SiteAddress()));
  Field(ui::kFieldAccount)->setText("admin");
  Field(ui::kFieldPassword)->setText(kPassword);
  PointAt(second_site_, 1);
  Scrape();
  // The login of the first task's blog was forgotten with the change of task.
  Click("按钮5");
  // Click waits for the posting action to return, so an empty list means the run left no posts,
  // not that it is still under way.
  EXPECT_TRUE(second_blog_.Posts().empty());
  Click("按钮_登录");
  ChooseCategory("3");
  Click("按钮5");

  const std::vector<demo_blog::Post> first_posts = first_blog_.Posts();
  const std::vector<demo_blog::Post> second_posts = second_blog_.Posts();
  ASSERT_EQ(first_posts.size(), 6u);
  ASSERT_EQ(second_posts.size(), 4u);
  // The categories differ, 2 and 3, so a choice leaking from one task to the other would show in
  // the posts.
  for (const demo_blog::Post& post : first_posts) EXPECT_EQ(post.sort, 2);
  for (const demo_blog::Post& post : second_posts) EXPECT_EQ(post.sort, 3);

  // Each task brings back its own blog; the second's password from its own
  // secret.
  program_->ChooseTask(0);
  EXPECT_EQ(Field(ui::kFieldSite)->text(), QString::fromStdString(first_blog_.SiteAddress()));
  program_->ChooseTask(1);
  ASSERT_TRUE(ServeWithin([this] { return core().RowCount(Table::kResults) == 4; }));
  EXPECT_EQ(Field(ui::kFieldSite)->text(), QString::fromStdString(second_blog_.SiteAddress()));
  EXPECT_EQ(Field(ui::kFieldPassword)->text(), kPassword);
  // The new task started with an empty category box and no login follows this change of task, so
  // "3" must come from what the second task kept.
  EXPECT_EQ(program_->window().Categories()->currentText(), "3");
}

}  // namespace
}  // namespace ferrowick::app::testing
