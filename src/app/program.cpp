#include "app/program.h"

#include <QAction>
#include <QEvent>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <utility>

#include "account/rule_form.h"
#include "app/gui_thread.h"
#include "app/qt_text.h"
#include "app/table_feed.h"
#include "app/window_fonts.h"
#include "history/history_store.h"
#include "publish/site_address.h"
#include "scrape/link_rule_file.h"
#include "threads/detached.h"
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
  if (window_ && close_watch_) window_->removeEventFilter(close_watch_.get());
  close_watch_.reset();
  lock_watch_.reset();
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
  runner_ = std::make_unique<runner::Runner>(*core_window_, run_directory_,
                                             account::WindowRules(*core_window_, link_rule_));
  ConnectButtons();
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
  if (actions_.save_rules) actions_.save_rules(*core_window_, run_directory_, link_rule_.Get());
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

// Start: the rule set the run uses is remembered first; the run starts only
// when the window holds the run directory's lock.
void Program::OnStart() {
  SaveRules();
  if (!HoldRunDirectory()) return;
  if (actions_.start_scrape) actions_.start_scrape(runner_->scrape_context());
}

// The run directory's lock for a run about to start; once held, it is let go
// of when nothing of a run goes on any more (looked at every 500 ms).
bool Program::HoldRunDirectory() {
  if (!runner_->HoldRunDirectory()) return false;
  if (!lock_watch_) {
    lock_watch_ = std::make_unique<QTimer>();
    QObject::connect(lock_watch_.get(), &QTimer::timeout, [this] {
      runner_->LetGoOfRunDirectoryWhenIdle(postings_running_->load() > 0);
      if (!runner_->HoldsRunDirectory()) lock_watch_->stop();
    });
  }
  lock_watch_->start(500);
  return true;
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
  if (!actions_.posting || !HoldRunDirectory()) return;
  publish::PublishContext context =
      runner_->PostingContext(account::ReadRulesFrom(*core_window_, link_rule_.Get()));
  ++*postings_running_;
  const bool started =
      threads::StartDetached([posting = actions_.posting, context = std::move(context),
                              running = postings_running_]() mutable {
        posting(context);
        --*running;
      });
  if (!started) --*postings_running_;
}

// Rule test: one trial of the current rules on its own thread; its dialog
// opens when it is done.
void Program::OnTestRule() { rule_tester_->Start(); }

void Program::RunExitRoutine() {
  link_rule_.Set({});
  if (runner_) runner_->LetGo();
  // The background merge of the history's log dies with the process: merge
  // it here, waiting a little for a write still going on (a run the close
  // left running), else leaving it to the next start.
  history::MergeLog(run_directory_, {.busy_timeout_ms = 1000});
}

}  // namespace ferrowick::app
