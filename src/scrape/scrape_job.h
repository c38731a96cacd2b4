// Starting and stopping a scrape run: the start button runs RunScrapeJob on
// the job thread, which creates the job pool with the thread count's workers,
// queues the one Scrape task (with a download helper on each further worker,
// so that the thread count's article downloads run at once), closes the pool
// so the task runs to its end and logs "程序执行完毕". The stop button ends the
// job at once and stops the run's Scrape task and download helpers: their
// transfers in flight end within about a second and the task winds down
// without filling another row, so a start right after a stop waits at most
// that long (queued, the window free) before its run begins.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>

#include "scrape/article_history.h"
#include "scrape/download_settings.h"
#include "scrape/rules.h"
#include "threads/thread.h"
#include "threads/thread_pool.h"
#include "ui/window.h"

namespace ferrowick::scrape {

// The stop signal of the scrape runs started from one context. Each start
// takes a fresh token for its run; the stop button requests the current one.
// A task and its helpers run on pool workers, out of reach of the job
// thread's stop request, so this token is what ends them.
class RunStop {
 public:
  // `source` (a new run's) becomes the current one.
  void Adopt(std::stop_source source);
  // The same, and `alive` (held by every piece of the new run: its job, its
  // Scrape task and its download helpers) marks the run as still going.
  void Adopt(std::stop_source source, std::weak_ptr<const void> alive);
  // Requests a stop of the current run (none yet: nothing happens).
  void Request();
  // The mark of the current run: expired once nothing of it runs any more.
  std::weak_ptr<const void> Alive();

 private:
  std::mutex mutex_;
  std::stop_source source_{std::nostopstate};
  std::weak_ptr<const void> alive_;
};

// What a scrape run works with; every pointer outlives every run.
struct ScrapeContext {
  ui::Window* window = nullptr;
  std::filesystem::path run_directory;  // the run-log file goes here
  // The rules of a run, taken once when it starts: the window's fields and
  // link rule at that moment, or the rule set ferrowick-run prepared. The run
  // works with that copy; empty: the rules table's defaults, no link rule.
  std::function<Rules()> take_rules;
  threads::Thread* job_thread = nullptr;
  threads::ThreadPool* job_pool = nullptr;
  // Shared by every copy of the context; never replaced, only renewed.
  std::shared_ptr<RunStop> run_stop = std::make_shared<RunStop>();
  // Each download thread of a run keeps its connection to the source site
  // open between requests (DownloadConnections); false: every list page and
  // article opens and closes a connection of its own. The pages, tables and
  // log are the same either way.
  bool keep_connections = true;
  // What the front end's environment says of the downloads (ferrowick-run:
  // the proxy variables and a CA bundle); the window's: nothing.
  DownloadEnvironment download_environment{};
  // The history of fetched articles; empty: none (every link is fetched and
  // nothing is recorded).
  OpenArticleHistory open_history = nullptr;
};

// The rules a run started now works with (context.take_rules).
Rules TakeRules(const ScrapeContext& context);

// Start button: takes the run's rules on the calling thread, starts
// RunScrapeJob with them on the job thread and, when it started, logs
// "任务已经开始运行". Returns at once. A start right after a stop, while a
// piece of the stopped run (its Scrape task, a download helper, its job)
// still winds down, is queued: the job first waits in 60 ms pauses until
// nothing of the run before it goes on, then logs the start line and runs, so
// no row or line of the stopped run comes after the new run's start.
bool StartScrapeJob(ScrapeContext& context);

// Stop button: requests the run's stop (ending the task's and the helpers'
// downloads), asks the job thread to stop, then forgets it.
void StopScrapeJob(ScrapeContext& context);

// The job itself, on the job thread:
// 1. The thread count n (rules.ThreadCount(); not a number counts as 0); n <= 0 logs
//    "线程数小于0" and ends, touching nothing else.
// 2. The pool is brought to Running with n workers. A pool that a stopped
//    earlier run left behind is dealt with first, so the job never waits
//    forever: one still Closing (its task running to its end) is waited for in
//    60 ms pauses, one left Running is closed with CloseMode::kRunAndWait. A
//    Create that fails leaves nothing to queue into, and the run goes on to
//    its last line.
// 3. In the first 60 ms turn that finds an idle worker (read afresh each
//    turn), the Scrape task and n - 1 download helpers are queued, all
//    stopped by `stop`. A task that throws (memory running out on a huge
//    page) logs one line "采集任务出错:" + the reason, writes the run-log file
//    and ends; the rows already filled stay, and the job goes on to its end.
// 4. Close with CloseMode::kRunAndWait, then a 500 ms poll until the pool is
//    Closed, then "程序执行完毕".
// A stop request ends the job at any pause or wait, with nothing more written.
// `alive` is held by the job's Scrape task and download helpers until they
// end (the mark of the run in RunStop).
int32_t RunScrapeJob(ScrapeContext& context, const Rules& rules, std::stop_token stop = {},
                     std::shared_ptr<const void> alive = nullptr);
// The same with the rules taken now (TakeRules).
int32_t RunScrapeJob(ScrapeContext& context, std::stop_token stop = {});

}  // namespace ferrowick::scrape
