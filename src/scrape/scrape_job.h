// Starting and stopping a scrape run: the start button runs RunScrapeJob on
// the job thread, which creates the job pool with the thread count's workers,
// queues the one Scrape task (with a download helper on each further worker,
// so that the thread count's article downloads run at once), closes the pool
// so the task runs to its end and logs "程序执行完毕". The stop button ends the
// job at once; a task already queued runs to its end.
#pragma once

#include <cstdint>
#include <filesystem>

#include "scrape/shared_text.h"
#include "threads/thread.h"
#include "threads/thread_pool.h"
#include "ui/window.h"

namespace ferrowick::scrape {

// What a scrape run works with; every pointer outlives every run.
struct ScrapeContext {
  ui::Window* window = nullptr;
  std::filesystem::path run_directory;  // the run-log file goes here
  SharedText* link_rule = nullptr;
  threads::Thread* job_thread = nullptr;
  threads::ThreadPool* job_pool = nullptr;
};

// Start button: starts RunScrapeJob on the job thread and, when it started,
// logs "任务已经开始运行". Returns at once.
bool StartScrapeJob(ScrapeContext& context);

// Stop button: asks the job thread to stop, then forgets it.
void StopScrapeJob(ScrapeContext& context);

// The job itself, on the job thread:
// 1. The thread count n (编辑框_线程数; not a number counts as 0); n <= 0 logs
//    "线程数小于0" and ends, touching nothing else.
// 2. The pool is brought to Running with n workers. A pool that a stopped
//    earlier run left behind is dealt with first, so the job never waits
//    forever: one still Closing (its task running to its end) is waited for in
//    60 ms pauses, one left Running is closed in mode 1. A Create that fails
//    leaves nothing to queue into, and the run goes on to its last line.
// 3. In the first 60 ms turn that finds an idle worker (read afresh each
//    turn), the Scrape task and n - 1 download helpers are queued.
// 4. Close in mode 1, then a 500 ms poll until the pool is Closed, then
//    "程序执行完毕".
// A stop request ends the job at any pause or wait, with nothing more written.
int32_t RunScrapeJob(ScrapeContext& context);

}  // namespace ferrowick::scrape
