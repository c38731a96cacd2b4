#include "cli/run_phases.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "cli/stop_signals.h"
#include "history/history_openers.h"
#include "publish/blog_runs.h"
#include "publish/session.h"
#include "scrape/scrape_job.h"
#include "threads/detached.h"
#include "threads/thread.h"
#include "threads/thread_pool.h"

namespace ferrowick::cli {
namespace {

constexpr auto kLook = std::chrono::milliseconds(50);

// Runs `work` on a detached thread and waits for it; false when a stop signal
// came first (the thread is then left to the end of the process, and
// everything it uses must outlive the process's own end).
bool WaitForWork(std::function<void()> work) {
  auto done = std::make_shared<std::atomic<bool>>(false);
  auto routine = [work = std::move(work), done] {
    work();
    done->store(true);
  };
  // No thread to be had: the work runs here, beyond the reach of a stop.
  if (!threads::StartDetached(routine)) routine();
  while (!done->load()) {
    if (StopSignal() != 0) return false;
    std::this_thread::sleep_for(kLook);
  }
  return true;
}

}  // namespace

bool RunScrapeStep(ConsoleWindow& window, const std::filesystem::path& run_directory,
                   const scrape::Rules& rules) {
  threads::Thread job_thread;
  threads::ThreadPool job_pool;
  scrape::ScrapeContext context{.window = &window,
                                .run_directory = run_directory,
                                .take_rules = [rules] { return rules; },
                                .job_thread = &job_thread,
                                .job_pool = &job_pool,
                                .open_history = history::ArticleHistoryIn(run_directory)};
  if (StopSignal() != 0) return true;
  if (!scrape::StartScrapeJob(context)) return false;
  while (!job_thread.Wait(static_cast<int32_t>(kLook.count()))) {
    if (StopSignal() == 0) continue;
    scrape::StopScrapeJob(context);
    // The stopped job leaves its pool as it was: Running when it was stopped
    // before it closed it (the queued task still runs), or Closing until the
    // task ends. Either way the task is stopped and writes the run log.
    if (job_pool.State() == threads::PoolState::kRunning) {
      job_pool.Close(threads::CloseMode::kRunAndWait);
    }
    while (job_pool.State() != threads::PoolState::kClosed) std::this_thread::sleep_for(kLook);
    return true;
  }
  return StopSignal() != 0;
}

PostOutcome RunPostStep(ConsoleWindow& window, const std::filesystem::path& run_directory,
                        const scrape::Rules& rules, const std::function<void()>& before_posting) {
  // The session and the context go to threads that a stop may leave running
  // until the process ends, so they are never freed.
  auto* session = new publish::Session;
  session->SetSite(window.FieldText(ui::kFieldSite));
  auto* context =
      new publish::PublishContext{.window = &window,
                                  .session = session,
                                  .open_history = history::PostingHistoryIn(run_directory),
                                  .rules = rules};
  auto logged_in = std::make_shared<std::atomic<bool>>(false);
  if (!WaitForWork([context, logged_in] { logged_in->store(publish::RunBlogLogin(*context)); })) {
    return PostOutcome::kStopped;
  }
  if (!logged_in->load()) return PostOutcome::kLoginFailed;
  if (before_posting) before_posting();
  if (!WaitForWork([context] { publish::RunBlogPosting(*context); })) return PostOutcome::kStopped;
  return StopSignal() != 0 ? PostOutcome::kStopped : PostOutcome::kPosted;
}

}  // namespace ferrowick::cli
