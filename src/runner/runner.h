// The runs of one front end in one run directory: the job thread and the job
// pool a scrape runs on, the blog session the login and the postings share,
// the scrape and publish contexts over the front end's window, and the
// history store of the run directory opened for each run. The window and
// ferrowick-run each hold one Runner and only feed it (the rules a run starts
// with, the site of a login) and render what it reports through the window's
// Events(); which thread runs a login or a posting is the front end's choice.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "files/run_lock.h"
#include "publish/session.h"
#include "scrape/rules.h"
#include "scrape/scrape_job.h"
#include "threads/thread.h"
#include "threads/thread_pool.h"
#include "ui/window.h"

namespace ferrowick::runner {

class Runner {
 public:
  // The job thread (no thread attached) and the job pool (closed), an empty
  // session, and the two contexts: the runs report to `window`, write their
  // run-log file to and open their history in `run_directory`, and a scrape
  // takes its rules from `take_rules` when it starts. `window` outlives every
  // run.
  Runner(ui::Window& window, std::filesystem::path run_directory,
         std::function<scrape::Rules()> take_rules);
  // Destroys the job objects; only for owners that have ended every run
  // (tests). A program lets go of them instead (LetGo).
  ~Runner();
  Runner(const Runner&) = delete;
  Runner& operator=(const Runner&) = delete;

  // Start button: scrape::StartScrapeJob on the job thread; returns at once.
  bool StartScrape();
  // Stop button: scrape::StopScrapeJob.
  void StopScrape();
  // Waits up to `milliseconds` for the job thread; true when no job runs.
  bool WaitScrape(int32_t milliseconds);
  // After StopScrape: waits until the stopped run's Scrape task has wound down
  // and its pool is closed (a pool the stop left Running is closed here so
  // that its queued task runs to its end), so the run-log file is written.
  // Polls in 50 ms looks; not for the UI thread.
  void WaitForStoppedScrape();

  // The login with the session's site, on the calling thread
  // (publish::RunBlogLogin). True when it succeeded.
  bool Login();
  // The posting run on the calling thread (publish::RunBlogPosting), with its
  // option boxes from `rules`.
  void Post(const scrape::Rules& rules);
  // The context a posting run with `rules` works with: a copy of the publish
  // context carrying them and a stop request of its own, for a front end
  // that starts the run itself.
  publish::PublishContext PostingContext(const scrape::Rules& rules);
  // Stop button, stop signal: asks every posting run still going to stop;
  // one waiting between two posts ends at once.
  void StopPostings();

  // The exit routine's part: forgets the session's cookies and token, lets go
  // of the job thread without stopping it and closes the job pool without
  // waiting. Nothing is freed: a run still going may use it.
  void LetGo();

  // A window's hold on the run directory (files::RunLock), so that the
  // window and a ferrowick-run never run on one directory at once. A window
  // does not wait: when another program holds the lock, the status label and
  // the log say "另一个运行正在使用运行目录：" + the directory (or why the lock
  // could not be taken) and the run is not to start. True when the lock is
  // held (taken now or still held from a run before).
  bool HoldRunDirectory();
  // Lets go of the hold when nothing of a run goes on any more: no scrape job
  // and no task of one (its pool closed or drained), and `postings_running`
  // false. For a front end to call now and then while it holds the lock.
  void LetGoOfRunDirectoryWhenIdle(bool postings_running);
  bool HoldsRunDirectory() const { return run_lock_.Held(); }

  publish::Session& session() { return *session_; }
  threads::Thread& job_thread() { return *job_thread_; }
  threads::ThreadPool& job_pool() { return *job_pool_; }
  scrape::ScrapeContext& scrape_context() { return scrape_context_; }
  publish::PublishContext& publish_context() { return publish_context_; }

 private:
  std::unique_ptr<publish::Session> session_;
  std::unique_ptr<threads::Thread> job_thread_;
  std::unique_ptr<threads::ThreadPool> job_pool_;
  scrape::ScrapeContext scrape_context_;
  publish::PublishContext publish_context_;
  std::filesystem::path run_directory_;
  files::RunLock run_lock_;
  std::mutex postings_mutex_;
  std::vector<std::weak_ptr<publish::PostingStop>> postings_;  // their stop requests
};

}  // namespace ferrowick::runner
