#include "app/program.h"

#include <QFileDialog>
#include <QPushButton>

#include <utility>

#include "app/gui_thread.h"
#include "app/link_rule_file.h"
#include "threads/detached.h"

namespace ferrowick::app {

Program::Program(std::filesystem::path run_directory, CoreActions actions)
    : run_directory_(std::move(run_directory)),
      actions_(std::move(actions)),
      job_thread_(std::make_unique<threads::Thread>()),
      job_pool_(std::make_unique<threads::ThreadPool>()) {
  InstallPumpHook();
}

Program::~Program() {
  rule_tester_.reset();
  core_window_.reset();
  window_.reset();
  job_thread_.reset();
  job_pool_.reset();
  RemovePumpHook();
}

void Program::Open() {
  window_ = std::make_unique<MainWindow>();
  core_window_ = std::make_unique<QtWindow>(*window_);
  rule_tester_ = std::make_unique<RuleTester>(window_.get(), *core_window_, link_rule_);
  scrape_context_ = {.window = core_window_.get(),
                     .run_directory = run_directory_,
                     .link_rule = &link_rule_,
                     .job_thread = job_thread_.get(),
                     .job_pool = job_pool_.get()};
  publish_context_ = {.window = core_window_.get(), .session = &session_};
  ConnectButtons();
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
}

// Window created: the skin, the dialog's folder, the Account file, and the
// site field's text as the blog site address for the whole run.
void Program::OnCreated() {
  if (actions_.attach_skin) actions_.attach_skin(*window_);
  window_->OpenFileDialog()->setDirectory(QString::fromStdString(run_directory_.string()));
  window_->ShowRunDirectory(QString::fromStdString(run_directory_.string()));
  if (actions_.load_account) actions_.load_account(*core_window_, run_directory_);
  session_.SetSite(core_window_->FieldText(ui::kFieldSite));
}

// Import: a cancelled dialog keeps the rule; a chosen file replaces it.
void Program::OnImportRule() {
  QFileDialog* dialog = window_->OpenFileDialog();
  if (dialog->exec() != QDialog::Accepted) return;
  QStringList chosen = dialog->selectedFiles();
  if (chosen.isEmpty()) return;
  link_rule_.Set(ReadLinkRuleFile(std::filesystem::path(chosen.front().toStdString())));
}

void Program::OnStart() {
  if (actions_.start_scrape) actions_.start_scrape(scrape_context_);
}

void Program::OnStop() {
  if (actions_.stop_scrape) actions_.stop_scrape(scrape_context_);
}

// Login: the login runs on its own thread; the Account file is written while
// it already works. The blog site address stays the one taken at creation.
void Program::OnLogin() {
  if (actions_.login) {
    // A thread that cannot be started leaves the click without effect.
    threads::StartDetached(
        [login = actions_.login, context = &publish_context_] { login(*context); });
  }
  if (actions_.save_account) actions_.save_account(*core_window_, run_directory_);
}

void Program::OnPosting() {
  if (actions_.posting) {
    threads::StartDetached(
        [posting = actions_.posting, context = &publish_context_] { posting(*context); });
  }
}

// Rule test: one trial of the current rules on its own thread; its dialog
// opens when it is done.
void Program::OnTestRule() { rule_tester_->Start(); }

void Program::RunExitRoutine() {
  link_rule_.Set({});
  session_.SetCookies({});
  session_.SetToken({});
  job_thread_->Close();
  job_pool_->Close(threads::CloseMode::kDropNoWait);
}

}  // namespace ferrowick::app
