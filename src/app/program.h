// The running program: the state its handlers share (the link rule, and the
// runner with the blog session, the job thread and the job pool), the main
// window, the window-created handler, the five button handlers and the exit
// routine.
#pragma once

#include <QObject>
#include <QTimer>

#include <atomic>

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>

#include "app/main_window.h"
#include "app/qt_window.h"
#include "app/rule_tester.h"
#include "publish/session.h"
#include "runner/runner.h"
#include "scrape/scrape_job.h"
#include "scrape/shared_text.h"
#include "threads/thread.h"
#include "threads/thread_pool.h"

namespace ferrowick::app {

// The core routines the handlers dispatch to. DefaultCoreActions() binds the
// real ones; a test may bind others to watch the dispatch itself.
struct CoreActions {
  std::function<void(QWidget& window)> attach_skin;
  std::function<void(ui::Window& window, const std::filesystem::path& run_directory)> load_account;
  std::function<void(ui::Window& window, const std::filesystem::path& run_directory)> save_account;
  // The remembered rule set: restored after the defaults (returns the saved
  // link rule), saved when a scrape starts and when the window closes.
  std::function<text::Text(ui::Window& window, const std::filesystem::path& run_directory)>
      load_rules = nullptr;
  std::function<void(ui::Window& window, const std::filesystem::path& run_directory,
                     const text::Text& link_rule)>
      save_rules = nullptr;
  // After a login that succeeded (on the login's thread): selects in 组合框1,
  // which the login has just filled, the category the rule set saved.
  std::function<void(ui::Window& window, const std::filesystem::path& run_directory)>
      select_saved_category = nullptr;
  // 清除发布记录: forgets the posts to `site` (on a thread of its own).
  std::function<void(ui::Window& window, const std::filesystem::path& run_directory,
                     const text::Text& site)>
      forget_posts = nullptr;
  std::function<bool(scrape::ScrapeContext& context)> start_scrape;
  std::function<void(scrape::ScrapeContext& context)> stop_scrape;
  std::function<bool(publish::PublishContext& context)> login;    // on a detached thread
  std::function<void(publish::PublishContext& context)> posting;  // on a detached thread
};

// The skin, the Account file, the rule set, the Scrape job control, the
// login and the posting run.
CoreActions DefaultCoreActions();

class Program {
 public:
  // Start-up step 2: the empty link rule; also installs the pump of the
  // project's waits. A QApplication must exist.
  explicit Program(std::filesystem::path run_directory, CoreActions actions = DefaultCoreActions());
  // Tears the window down and destroys the job objects; for tests, which end
  // every thread they start first. The program itself never destroys its
  // Program: it runs the exit routine and ends the process.
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // Start-up step 4: creates the main window and the runner over it (the job
  // thread with no thread attached, the job pool closed, the empty blog
  // session), runs the window-created handler and shows the window.
  void Open();

  // The exit routine: forgets the link rule, then the runner forgets the
  // session texts and does what destroying the job thread and the job pool
  // does (Runner::LetGo: the thread object lets go of its thread without
  // stopping it; the pool is closed without waiting). Their memory is left to
  // the ending process, because a job still running may be using them.
  void RunExitRoutine();

  MainWindow& window() { return *window_; }
  ui::Window& core_window() { return *core_window_; }
  const std::filesystem::path& run_directory() const { return run_directory_; }
  scrape::SharedText& link_rule() { return link_rule_; }
  // The runner and what it holds; after Open.
  runner::Runner& runner() { return *runner_; }
  publish::Session& session() { return runner_->session(); }
  threads::Thread& job_thread() { return runner_->job_thread(); }
  threads::ThreadPool& job_pool() { return runner_->job_pool(); }
  RuleTester& rule_tester() { return *rule_tester_; }
  // The task the window shows (its name as user.ini spells it).
  const text::Text& current_task() const { return current_task_; }
  // The window's tasks handlers, for tests: choose the task at `index` of
  // the task box as a click there does.
  void ChooseTask(int index);

 private:
  void OnCreated();
  void OnImportRule();
  void OnStart();
  void OnStop();
  void OnLogin();
  void OnPosting();
  void OnClose();
  void OnClearTable(ui::Table table);
  void OnForgetPosts();
  void SaveRules();
  void OnTestRule();
  void ConnectButtons();
  bool HoldRunDirectory();
  void ConnectTasks();
  void FillTaskBox();
  void ShowTask(const text::Text& name);
  void LoadTaskTables();
  void OnMakeTask(bool copy);
  void OnRenameTask();
  void OnRemoveTask();
  void OnExportRules();
  void OnImportRules();
  bool FirstTask() const;
  std::filesystem::path RuleFileOf(bool save);

  std::filesystem::path run_directory_;
  CoreActions actions_;
  scrape::SharedText link_rule_;
  std::unique_ptr<MainWindow> window_;
  std::unique_ptr<QtWindow> core_window_;
  std::unique_ptr<QObject> close_watch_;
  std::unique_ptr<RuleTester> rule_tester_;
  std::unique_ptr<runner::Runner> runner_;
  // While the run directory's lock is held: lets go of it once the runs end.
  std::unique_ptr<QTimer> lock_watch_;
  // Posting runs on their detached threads, counted for the lock.
  std::shared_ptr<std::atomic<int>> postings_running_ = std::make_shared<std::atomic<int>>(0);
  // The task the window shows, and its history key for the runs it starts
  // (read by the scrape's rules when a run starts).
  text::Text current_task_;
  scrape::SharedText task_key_;
  // Bumped at each change of task: a table load of an earlier task stops.
  std::shared_ptr<std::atomic<int>> task_generation_ = std::make_shared<std::atomic<int>>(0);
  // Whether the window is there for a table load's queued rows.
  struct WindowAlive {
    std::mutex mutex;
    bool alive = true;
  };
  std::shared_ptr<WindowAlive> window_alive_ = std::make_shared<WindowAlive>();
};

}  // namespace ferrowick::app
