// Starting and stopping a scrape run: the start button runs RunScrapeJob on
// the job thread, which creates the job pool with the thread count's workers,
// queues the one Scrape task, closes the pool so the task runs to its end and
// logs "程序执行完毕". The stop button ends the job at once; a task already
// queued runs to its end.
#pragma once

#include <cstdint>
#include <filesystem>

#include "threads/thread.h"
#include "threads/thread_pool.h"
#include "ui/shared_text.h"
#include "ui/window.h"

namespace ferrowick::scrape {

// What a scrape run works with; every pointer outlives every run.
struct ScrapeContext {
  ui::Window* window = nullptr;
  std::filesystem::path run_directory;  // the run-log file goes here
  ui::SharedText* link_rule = nullptr;
  threads::Thread* job_thread = nullptr;
  threads::ThreadPool* job_pool = nullptr;
};

// Start button: starts RunScrapeJob on the job thread and, when it started,
// logs "任务已经开始运行". Returns at once.
bool StartScrapeJob(ScrapeContext& context);

// Stop button: asks the job thread to stop, then forgets it.
void StopScrapeJob(ScrapeContext& context);

// The job itself, on the job thread.
int32_t RunScrapeJob(ScrapeContext& context);

}  // namespace ferrowick::scrape
