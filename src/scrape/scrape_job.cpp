#include "scrape/scrape_job.h"

#include <atomic>
#include <memory>

#include "scrape/download_board.h"
#include "scrape/fetch.h"
#include "scrape/rule_table.h"
#include "scrape/run_log.h"
#include "scrape/scrape_task.h"
#include "threads/wait.h"
#include "ui/run_boundary.h"

namespace ferrowick::scrape {
namespace {

using threads::PoolState;

constexpr int kQueuePauseMs = 60;
constexpr int kClosedPollMs = 500;

bool Is(const threads::ThreadPool& pool, PoolState state) { return pool.State() == state; }

// A pause that a stop request ends: false when the job must end now.
bool PauseAndPump(int ms) {
  if (!threads::Pause(ms)) return false;
  threads::Pump();
  return true;
}

// Brings the job pool to Running with `workers` workers. A pool that an
// earlier, stopped run left behind is dealt with first, so the job never waits
// on something that cannot happen: a pool still Closing (its task running to
// its end) or Creating is waited for in 60 ms pauses; a pool left Running by a
// job stopped before it closed is closed with CloseMode::kRunAndWait (its
// queued task runs first). When Create fails on a Closed pool the run goes on
// with nothing to queue. False only when the job has been asked to stop.
bool PreparePool(threads::ThreadPool& pool, int workers) {
  for (;;) {
    if (Is(pool, PoolState::kClosed)) {
      if (pool.Create(workers, workers) || Is(pool, PoolState::kClosed)) return true;
    } else if (Is(pool, PoolState::kRunning)) {
      pool.Close(threads::CloseMode::kRunAndWait);
      if (threads::StopRequested()) return false;
    } else if (!PauseAndPump(kQueuePauseMs)) {
      return false;
    }
  }
}

// Finishes a download board when the last copy of the Scrape task's routine
// goes, whether the task ran or was dropped.
struct BoardCloser {
  explicit BoardCloser(std::shared_ptr<DownloadBoard> b) : board(std::move(b)) {}
  ~BoardCloser() { board->Finish(); }
  std::shared_ptr<DownloadBoard> board;
};

// The Scrape task inside its exception boundary: what it throws ends it with
// one log line naming the reason and the run-log file written, so the rows
// already filled and the log stay, and the pool's worker goes on.
void RunGuardedTask(const ScrapeContext& context, const Rules& rules,
                    const std::shared_ptr<DownloadBoard>& board, std::stop_token stop,
                    const std::shared_ptr<DownloadConnections>& connections) {
  if (!ui::RunReported(context.window->Events(), ui::RunKind::kScrape, [&] {
        RunScrapeTask(context, rules, board, std::move(stop), connections);
      })) {
    board->Finish();
    SaveRunLog(context.run_directory, *context.window, rules.task);
  }
}

}  // namespace

void RunStop::Adopt(std::stop_source source) {
  std::lock_guard lock(mutex_);
  source_ = std::move(source);
}

void RunStop::Adopt(std::stop_source source, std::weak_ptr<const void> alive) {
  std::lock_guard lock(mutex_);
  source_ = std::move(source);
  alive_ = std::move(alive);
}

std::weak_ptr<const void> RunStop::Alive() {
  std::lock_guard lock(mutex_);
  return alive_;
}

void RunStop::Request() {
  std::lock_guard lock(mutex_);
  source_.request_stop();
}

Rules TakeRules(const ScrapeContext& context) {
  return context.take_rules ? context.take_rules() : Rules();
}

bool StartScrapeJob(ScrapeContext& context) {
  // The job waits at this gate until the start line is in the log, so that a
  // line the job writes at once ("线程数小于0") always comes after it.
  auto gate = std::make_shared<std::atomic<bool>>(false);
  ScrapeContext* job_context = &context;
  // The run's stop source becomes the current one only once the job has
  // started, so a refused start never takes the running job's away.
  std::stop_source stop;
  // The run's rules as they stand at the click; an edit from now on waits for
  // the next run.
  auto rules = std::make_shared<const Rules>(TakeRules(context));
  // The run before this one (stopped, its task or a helper still ending its
  // transfer) must be gone before this run writes anything: the window's
  // tables and log are shared by both.
  std::weak_ptr<const void> previous = context.run_stop->Alive();
  const bool queued = !previous.expired();
  std::shared_ptr<const void> alive = std::make_shared<const int>(0);
  std::weak_ptr<const void> mark = alive;
  const bool started =
      context.job_thread->Start([job_context, gate, rules, stop = stop.get_token(), previous,
                                 queued, alive = std::move(alive)](int32_t) mutable {
        gate->wait(false);
        int32_t code = 0;
        if (queued) {
          while (!previous.expired()) {
            if (!PauseAndPump(kQueuePauseMs)) return 0;
          }
          job_context->window->Events().ScrapeStarted();
        }
        code = RunScrapeJob(*job_context, *rules, stop, alive);
        // Nothing of the run goes on once the job returns from a run that
        // was not stopped; the mark goes with it, before the thread is free.
        alive.reset();
        return code;
      });
  if (started) {
    context.run_stop->Adopt(std::move(stop), std::move(mark));
    if (!queued) context.window->Events().ScrapeStarted();
  }
  gate->store(true);
  gate->notify_all();
  return started;
}

void StopScrapeJob(ScrapeContext& context) {
  context.run_stop->Request();
  context.job_thread->Terminate();
  context.job_thread->Close();
}

int32_t RunScrapeJob(ScrapeContext& context, std::stop_token stop) {
  return RunScrapeJob(context, TakeRules(context), std::move(stop));
}

int32_t RunScrapeJob(ScrapeContext& context, const Rules& rules, std::stop_token stop,
                     std::shared_ptr<const void> alive) {
  ui::Window& window = *context.window;
  threads::ThreadPool& pool = *context.job_pool;
  const int workers = rules.ThreadCount();
  if (workers <= 0) {
    window.Events().ThreadCountRefused();
    return 0;
  }
  // A count such as 2147483647 would fetch list pages for days before the
  // first article.
  if (rules.PageCount() > RuleOf(&Rules::page_count).max) {
    window.Events().PageCountRefused();
    return 0;
  }
  if (!PreparePool(pool, workers)) return 0;

  // The Scrape task and, beside it, one download helper for each further
  // worker, so that `workers` article requests run at once. They are queued
  // together in the first turn that finds an idle worker; the idle count is
  // read afresh at each turn, and a pool that is not Running (Create failed)
  // has nothing to queue into, so the loop ends.
  const ScrapeContext task_context = context;
  auto task_rules = std::make_shared<const Rules>(rules);
  // The run's connections: one kept by each thread that downloads, closed
  // when the task and the last helper are gone.
  auto connections = std::make_shared<DownloadConnections>(
      context.keep_connections, DownloadSettings::For(rules, context.download_environment),
      &window.Events());
  auto board = std::make_shared<DownloadBoard>(workers, [stop, connections](const text::Text& url) {
    return FetchArticle(url, stop, connections.get());
  });
  for (int remaining = 1; remaining > 0;) {
    if (!Is(pool, PoolState::kRunning)) break;
    if (pool.IdleWorkers() > 0) {
      --remaining;
      // Should the task be dropped unrun, the end of its routine still finishes
      // the board, so that no helper waits for it.
      auto closer = std::make_shared<BoardCloser>(board);
      pool.QueueTask(
          [task_context, task_rules, board, closer, stop, connections, alive](int32_t, int32_t) {
            RunGuardedTask(task_context, *task_rules, board, stop, connections);
            connections->ReleaseThisThread();
          });
      for (int helper = 1; helper < workers; ++helper) {
        pool.QueueTask([board, connections, alive](int32_t, int32_t) {
          board->Help();
          connections->ReleaseThisThread();
        });
      }
    }
    if (!PauseAndPump(kQueuePauseMs)) return 0;
  }

  pool.Close(threads::CloseMode::kRunAndWait);
  if (threads::StopRequested()) return 0;
  while (!Is(pool, PoolState::kClosed)) {
    if (!PauseAndPump(kClosedPollMs)) return 0;
  }
  // The run's connections and its certificate store go before the job says
  // it is done, so that nothing of the run is left to free after that line.
  board.reset();
  connections.reset();
  window.Events().ScrapeDone();
  return 0;
}

}  // namespace ferrowick::scrape
