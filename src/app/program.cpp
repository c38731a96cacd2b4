#include "app/program.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QMetaObject>
#include <QPushButton>
#include <QSignalBlocker>

#include <utility>

#include "account/rule_form.h"
#include "account/rule_share.h"
#include "account/saved_password.h"
#include "account/task_file.h"
#include "app/gui_thread.h"
#include "app/qt_text.h"
#include "app/table_feed.h"
#include "app/window_fonts.h"
#include "history/history_openers.h"
#include "history/history_store.h"
#include "history/scrape_row_article.h"
#include "publish/site_address.h"
#include "scrape/link_rule_file.h"
#include "scrape/run_log.h"
#include "text/codecs.h"
#include "threads/detached.h"
#include "ui/blog_kind.h"
#include "ui/log.h"

namespace ferrowick::app {

namespace {

// Calls `on_close` when the watched window receives its close event.
class CloseWatch : public QObject {
 public:
  explicit CloseWatch(std::function<void()> on_close) : on_close_(std::move(on_close)) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Close) on_close_();
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void()> on_close_;
};

}  // namespace

Program::Program(std::filesystem::path run_directory, CoreActions actions)
    : run_directory_(std::move(run_directory)), actions_(std::move(actions)) {
  InstallPumpHook();
}

Program::~Program() {
  {
    std::lock_guard lock(window_alive_->mutex);
    window_alive_->alive = false;
  }
  if (window_ && close_watch_) window_->removeEventFilter(close_watch_.get());
  close_watch_.reset();
  rule_tester_.reset();
  core_window_.reset();
  window_.reset();
  runner_.reset();
  RemovePumpHook();
}

void Program::Open() {
  UseWindowFonts();
  window_ = std::make_unique<MainWindow>();
  core_window_ = std::make_unique<QtWindow>(*window_);
  rule_tester_ = std::make_unique<RuleTester>(window_.get(), *core_window_, link_rule_);
  // The window's rules at the click, of the task it shows.
  runner_ = std::make_unique<runner::Runner>(
      *core_window_, run_directory_,
      [window_rules = account::WindowRules(*core_window_, link_rule_), this] {
        scrape::Rules rules = window_rules();
        rules.task = task_key_.Get();
        return rules;
      });
  current_task_ = text::Utf8ToText(account::kFirstTaskUtf8);
  ConnectButtons();
  ConnectTasks();
  close_watch_ = std::make_unique<CloseWatch>([this] { OnClose(); });
  window_->installEventFilter(close_watch_.get());
  OnCreated();
  window_->show();
}

void Program::ConnectButtons() {
  auto on_click = [this](std::string_view button, void (Program::*handler)()) {
    QObject::connect(window_->Button(button), &QPushButton::clicked, window_.get(),
                     [this, handler] { (this->*handler)(); });
  };
  on_click("按钮3", &Program::OnImportRule);
  on_click("按钮_开始任务", &Program::OnStart);
  on_click("按钮_线程结束", &Program::OnStop);
  on_click("按钮_登录", &Program::OnLogin);
  on_click("按钮5", &Program::OnPosting);
  on_click("按钮_测试规则", &Program::OnTestRule);
  auto on_menu = [this](ui::Table table, std::string_view caption, std::function<void()> handler) {
    QObject::connect(window_->MenuAction(table, caption), &QAction::triggered, window_.get(),
                     [handler = std::move(handler)] { handler(); });
  };
  on_menu(ui::Table::kResults, kClearList, [this] { OnClearTable(ui::Table::kResults); });
  on_menu(ui::Table::kLinks, kClearList, [this] { OnClearTable(ui::Table::kLinks); });
  on_menu(ui::Table::kResults, kForgetPosts, [this] { OnForgetPosts(); });
}

// 清空列表: the table's rows leave the window; the history keeps its records.
void Program::OnClearTable(ui::Table table) {
  TableFeed* feed = window_->Feed(table);
  feed->Store().Clear();
  feed->Refresh();
}

// 清除发布记录: after the operator confirms, this blog's post records leave
// the history, on a thread of its own so a store another program holds
// locked never holds up the window; the outcome is logged.
void Program::OnForgetPosts() {
  if (!FirstTask()) {
    const text::Text site = runner_->session().Snapshot().site;
    QMessageBox confirm(QMessageBox::Question, window_->windowTitle(),
                        QString::fromUtf8("确定清除本站的发布记录吗？") + "\n" + FromText(site),
                        QMessageBox::Yes | QMessageBox::No, window_.get());
    confirm.setObjectName(QStringLiteral("清除发布记录"));
    confirm.setDefaultButton(QMessageBox::No);
    if (confirm.exec() != QMessageBox::Yes) return;
    // Another task's records: those the history keeps under its name.
    threads::StartDetached([window = core_window_.get(), run_directory = run_directory_, site,
                            task = task_key_.Get()] {
      history::ForgetPostsOf(run_directory, site, *window, {.task = task});
    });
    return;
  }
  const text::Text site = runner_->session().Snapshot().site;
  QMessageBox confirm(QMessageBox::Question, window_->windowTitle(),
                      QString::fromUtf8("确定清除本站的发布记录吗？") + "\n" + FromText(site),
                      QMessageBox::Yes | QMessageBox::No, window_.get());
  confirm.setObjectName(QStringLiteral("清除发布记录"));
  confirm.setDefaultButton(QMessageBox::No);
  if (confirm.exec() != QMessageBox::Yes) return;
  if (actions_.forget_posts) {
    threads::StartDetached([forget = actions_.forget_posts, window = core_window_.get(),
                            run_directory = run_directory_,
                            site] { forget(*window, run_directory, site); });
  }
}

// Window created: the skin, the dialog's folder, the Account file, and the
// site field's text, as the Account file filled it, as the blog site address
// until the first login.
void Program::OnCreated() {
  if (actions_.attach_skin) actions_.attach_skin(*window_);
  window_->OpenFileDialog()->setDirectory(QString::fromStdString(run_directory_.string()));
  window_->ShowRunDirectory(QString::fromStdString(run_directory_.string()));
  if (actions_.load_account) actions_.load_account(*core_window_, run_directory_);
  runner_->session().SetSite(core_window_->FieldText(ui::kFieldSite));
  if (actions_.load_rules) link_rule_.Set(actions_.load_rules(*core_window_, run_directory_));
}

void Program::SaveRules() {
  if (FirstTask()) {
    if (actions_.save_rules) actions_.save_rules(*core_window_, run_directory_, link_rule_.Get());
    return;
  }
  // Another task's rules go to its own section, its category with them when
  // the box has one selected.
  account::WriteTaskRules(run_directory_, current_task_,
                          account::ReadRulesFrom(*core_window_, link_rule_.Get()),
                          core_window_->SelectedCategory().has_value()
                              ? core_window_->SelectedCategory()
                              : account::ReadTask(run_directory_, current_task_).category);
}

// Closing the window remembers the rule set for the next start.
void Program::OnClose() { SaveRules(); }

// Import: a cancelled dialog keeps the rule; a chosen file replaces it.
void Program::OnImportRule() {
  QFileDialog* dialog = window_->OpenFileDialog();
  if (dialog->exec() != QDialog::Accepted) return;
  QStringList chosen = dialog->selectedFiles();
  if (chosen.isEmpty()) return;
  link_rule_.Set(scrape::ReadLinkRuleFile(std::filesystem::path(chosen.front().toStdString())));
}

// Start: the rule set the run uses is remembered first.
void Program::OnStart() {
  SaveRules();
  if (actions_.start_scrape) actions_.start_scrape(runner_->scrape_context());
}

// Stop: the scrape, and a posting waiting between two posts (发布间隔).
void Program::OnStop() {
  if (actions_.stop_scrape) actions_.stop_scrape(runner_->scrape_context());
  runner_->StopPostings();
}

// Login: the site field's text as it is now, spaces and one trailing "/"
// cut, becomes the blog site address for this login and the postings after
// it; then the login runs on its own thread, which then selects the saved
// category among those the blog listed, and the Account file is written
// while it already works.
void Program::OnLogin() {
  runner_->session().SetSite(publish::SiteAddress(core_window_->FieldText(ui::kFieldSite)));
  if (!FirstTask()) {
    // Another task's blog: its section and its blog's own secret; after the
    // login, the category the task saved.
    const account::TaskBlog blog{.kind = ui::SelectedBlogKind(*core_window_),
                                 .site = core_window_->FieldText(ui::kFieldSite),
                                 .account = core_window_->FieldText(ui::kFieldAccount)};
    if (actions_.login) {
      threads::StartDetached(
          [login = actions_.login, context = &runner_->publish_context(),
           category = account::ReadTask(run_directory_, current_task_).category] {
            if (login(*context) && category) context->window->SelectListedCategory(*category);
          });
    }
    account::WriteTaskBlog(run_directory_, current_task_, blog);
    account::StoreBlogSecret(blog.kind, blog.site, blog.account,
                             core_window_->FieldText(ui::kFieldPassword));
    return;
  }
  if (actions_.login) {
    // A thread that cannot be started leaves the click without effect.
    threads::StartDetached([login = actions_.login, select = actions_.select_saved_category,
                            context = &runner_->publish_context(), run_directory = run_directory_] {
      if (login(*context) && select) select(*context->window, run_directory);
    });
  }
  if (actions_.save_account) actions_.save_account(*core_window_, run_directory_);
}

// Posting: the rule set, with the category the run posts to, is remembered
// first; the run's option boxes are the window's at the click, handed to the
// posting thread in its own copy of the context.
void Program::OnPosting() {
  SaveRules();
  if (actions_.posting) {
    scrape::Rules rules = account::ReadRulesFrom(*core_window_, link_rule_.Get());
    rules.task = task_key_.Get();
    publish::PublishContext context = runner_->PostingContext(rules);
    threads::StartDetached(
        [posting = actions_.posting, context = std::move(context)]() mutable { posting(context); });
  }
}

// Rule test: one trial of the current rules on its own thread; its dialog
// opens when it is done.
void Program::OnTestRule() { rule_tester_->Start(); }

bool Program::FirstTask() const { return account::IsFirstTask(current_task_); }

void Program::ConnectTasks() {
  const TaskPage& page = window_->Tasks();
  FillTaskBox();
  QObject::connect(page.tasks, &QComboBox::activated, window_.get(),
                   [this](int index) { ChooseTask(index); });
  auto on_click = [this](std::string_view button, std::function<void()> handler) {
    QObject::connect(window_->Button(button), &QPushButton::clicked, window_.get(),
                     [handler = std::move(handler)] { handler(); });
  };
  on_click("按钮_新建任务", [this] { OnMakeTask(false); });
  on_click("按钮_复制任务", [this] { OnMakeTask(true); });
  on_click("按钮_重命名任务", [this] { OnRenameTask(); });
  on_click("按钮_删除任务", [this] { OnRemoveTask(); });
  on_click("按钮_导出规则", [this] { OnExportRules(); });
  on_click("按钮_导入规则", [this] { OnImportRules(); });
}

// The task box lists the run directory's tasks, the one shown selected.
void Program::FillTaskBox() {
  QComboBox* box = window_->Tasks().tasks;
  const QSignalBlocker quiet(box);
  box->clear();
  for (const text::Text& name : account::TaskNames(run_directory_)) {
    box->addItem(FromText(name));
    if (name == current_task_) box->setCurrentIndex(box->count() - 1);
  }
}

// Choosing a task: the shown one's rules are saved, then the chosen one's
// rules, blog and category fill the window and the tables show its last
// scrape. Not while a scrape runs: its rows belong to the task it started with.
void Program::ChooseTask(int index) {
  const std::vector<text::Text> names = account::TaskNames(run_directory_);
  if (index < 0 || index >= static_cast<int>(names.size())) return;
  if (names[index] == current_task_) return;
  if (!runner_->WaitScrape(0)) {
    ui::AppendLog(*core_window_, text::Utf8ToText("采集进行中，结束后再切换任务"));
    FillTaskBox();
    return;
  }
  SaveRules();
  ShowTask(names[index]);
}

void Program::ShowTask(const text::Text& name) {
  current_task_ = name;
  task_key_.Set(account::TaskKey(name));
  FillTaskBox();
  const account::Task task = account::ReadTask(run_directory_, name);
  account::ShowRules(*core_window_, task.rules);
  link_rule_.Set(task.rules.link_rule);
  // The login belonged to the blog of the task shown before.
  publish::Session& session = runner_->session();
  session.SetLogin(std::nullopt);
  session.SetCookies({});
  session.SetToken({});
  if (FirstTask()) {
    if (actions_.load_account) actions_.load_account(*core_window_, run_directory_);
  } else {
    core_window_->SetChoiceIndex(ui::kChoiceBlogKind, static_cast<int>(task.blog.kind));
    core_window_->SetFieldText(ui::kFieldSite, task.blog.site);
    core_window_->SetFieldText(ui::kFieldAccount, task.blog.account);
    core_window_->SetFieldText(
        ui::kFieldPassword,
        account::LoadBlogSecret(task.blog.kind, task.blog.site, task.blog.account)
            .value_or(text::Text()));
  }
  session.SetSite(publish::SiteAddress(core_window_->FieldText(ui::kFieldSite)));
  QComboBox* categories = window_->Categories();
  categories->clear();
  if (task.category) {
    core_window_->AddCategory(*task.category);
    core_window_->SelectListedCategory(*task.category);
  }
  LoadTaskTables();
}

// The tables show the task's last scrape, read from the history on a thread
// of its own (a store another program holds locked never holds up the
// window); a later change of task ends an earlier load.
void Program::LoadTaskTables() {
  const int generation = ++*task_generation_;
  for (ui::Table table : {ui::Table::kResults, ui::Table::kLinks}) OnClearTable(table);
  threads::StartDetached([main = window_.get(), window = core_window_.get(),
                          run_directory = run_directory_, task = task_key_.Get(), generation,
                          current = task_generation_, alive = window_alive_] {
    std::optional<history::LastScrape> last;
    try {
      history::HistoryStore store(run_directory, {.task = task});
      last = store.LastScrapeRun();
    } catch (const std::exception&) {
      return;  // no history: the tables stay empty
    }
    if (!last) return;
    // The rows are added on the window's thread, by a call the window's end
    // drops; none is queued once the window is going.
    std::lock_guard lock(alive->mutex);
    if (!alive->alive) return;
    QMetaObject::invokeMethod(
        main,
        [window, generation, current, rows = std::move(last->rows)] {
          if (current->load() != generation) return;
          for (const history::ScrapeRow& row : rows) {
            const int n = window->AppendRow(ui::Table::kResults);
            window->SetArticle(n, history::ArticleOfRow(row));
          }
        },
        Qt::QueuedConnection);
  });
}

namespace {

// The name typed in 编辑框_任务名称, cut of blanks at its ends.
text::Text TypedName(const TaskPage& page) { return ToText(page.name->text().trimmed()); }

}  // namespace

// 新建 / 复制: a task of the typed name, with the rules table's defaults or
// the shown task's rules, blog and category; the window then shows it.
void Program::OnMakeTask(bool copy) {
  const text::Text name = TypedName(window_->Tasks());
  if (std::string problem = account::CheckNewTaskName(run_directory_, name); !problem.empty()) {
    ui::AppendLog(*core_window_, text::Utf8ToText("任务未建立：" + problem));
    return;
  }
  if (!runner_->WaitScrape(0)) {
    ui::AppendLog(*core_window_, text::Utf8ToText("采集进行中，结束后再切换任务"));
    return;
  }
  SaveRules();
  if (!account::MakeTask(run_directory_, name,
                         copy ? std::optional<text::Text>(current_task_) : std::nullopt)) {
    ui::AppendLog(*core_window_, text::Utf8ToText("任务未建立：user.ini 无法写入"));
    return;
  }
  window_->Tasks().name->clear();
  ShowTask(name);
}

// 重命名: the shown task (not the first) takes the typed name; its history
// and run-log file go with it.
void Program::OnRenameTask() {
  const text::Text name = TypedName(window_->Tasks());
  if (FirstTask()) {
    ui::AppendLog(*core_window_, text::Utf8ToText("默认任务不能重命名"));
    return;
  }
  if (std::string problem = account::CheckNewTaskName(run_directory_, name); !problem.empty()) {
    ui::AppendLog(*core_window_, text::Utf8ToText("任务未改名：" + problem));
    return;
  }
  SaveRules();
  const text::Text old_name = current_task_;
  if (!account::RenameTask(run_directory_, old_name, name)) return;
  try {
    history::HistoryStore store(run_directory_);
    store.RenameTask(account::TaskKey(old_name), account::TaskKey(name));
  } catch (const std::exception& error) {
    core_window_->Events().HistoryFailed(ui::HistoryProblem::kWriteFailed,
                                         text::Utf8ToText(error.what()));
  }
  std::error_code ignored;
  std::filesystem::rename(run_directory_ / scrape::RunLogName(old_name),
                          run_directory_ / scrape::RunLogName(name), ignored);
  current_task_ = name;
  task_key_.Set(account::TaskKey(name));
  window_->Tasks().name->clear();
  FillTaskBox();
}

// 删除: after the operator confirms, the shown task (not the first) and its
// history go; the window shows the first task.
void Program::OnRemoveTask() {
  if (FirstTask()) {
    ui::AppendLog(*core_window_, text::Utf8ToText("默认任务不能删除"));
    return;
  }
  if (!runner_->WaitScrape(0)) {
    ui::AppendLog(*core_window_, text::Utf8ToText("采集进行中，结束后再切换任务"));
    return;
  }
  QMessageBox confirm(QMessageBox::Question, window_->windowTitle(),
                      QString::fromUtf8("确定删除任务吗？") + "\n" + FromText(current_task_),
                      QMessageBox::Yes | QMessageBox::No, window_.get());
  confirm.setObjectName(QStringLiteral("删除任务"));
  confirm.setDefaultButton(QMessageBox::No);
  if (confirm.exec() != QMessageBox::Yes) return;
  const text::Text name = current_task_;
  if (!account::RemoveTask(run_directory_, name)) return;
  try {
    history::HistoryStore store(run_directory_);
    store.ForgetTask(account::TaskKey(name));
  } catch (const std::exception& error) {
    core_window_->Events().HistoryFailed(ui::HistoryProblem::kWriteFailed,
                                         text::Utf8ToText(error.what()));
  }
  ShowTask(text::Utf8ToText(account::kFirstTaskUtf8));
}

// The rule file of 导出规则 / 导入规则: the path typed in 编辑框_规则文件,
// else the one chosen in a file dialog; empty when none is chosen.
std::filesystem::path Program::RuleFileOf(bool save) {
  QString path = window_->Tasks().rule_file->text().trimmed();
  if (path.isEmpty()) {
    path = save ? QFileDialog::getSaveFileName(window_.get(), QString::fromUtf8("导出规则"),
                                               QString::fromStdString(run_directory_.string()))
                : QFileDialog::getOpenFileName(window_.get(), QString::fromUtf8("导入规则"),
                                               QString::fromStdString(run_directory_.string()));
  }
  return std::filesystem::path(path.toStdString());
}

// 导出规则: the rules in the window's controls, as a shared rule file.
void Program::OnExportRules() {
  const std::filesystem::path file = RuleFileOf(true);
  if (file.empty()) return;
  const bool written =
      account::ExportRules(file, account::ReadRulesFrom(*core_window_, link_rule_.Get()));
  ui::AppendLog(*core_window_,
                text::Utf8ToText((written ? "规则已导出：" : "规则导出失败：") + file.string()));
}

// 导入规则: a shared rule file over the window's rules, shown and saved as
// the task's; what it held that this program does not know is named.
void Program::OnImportRules() {
  const std::filesystem::path file = RuleFileOf(false);
  if (file.empty()) return;
  const std::optional<account::RuleShareRead> read =
      account::ImportRules(file, account::ReadRulesFrom(*core_window_, link_rule_.Get()));
  if (!read) {
    ui::AppendLog(*core_window_, text::Utf8ToText("规则导入失败：" + file.string()));
    return;
  }
  account::ShowRules(*core_window_, read->rules);
  link_rule_.Set(read->rules.link_rule);
  SaveRules();
  ui::AppendLog(*core_window_, text::Utf8ToText("规则已导入：" + file.string()));
  if (!read->skipped.empty()) {
    std::string skipped;
    for (const std::string& key : read->skipped) skipped += (skipped.empty() ? "" : "、") + key;
    ui::AppendLog(*core_window_, text::Utf8ToText("导入时跳过：" + skipped));
  }
}

void Program::RunExitRoutine() {
  link_rule_.Set({});
  if (runner_) runner_->LetGo();
}

}  // namespace ferrowick::app
