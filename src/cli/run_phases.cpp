#include "cli/run_phases.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "cli/stop_signals.h"
#include "threads/detached.h"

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

bool RunScrapeStep(runner::Runner& runner) {
  if (StopSignal() != 0) return true;
  if (!runner.StartScrape()) return false;
  while (!runner.WaitScrape(static_cast<int32_t>(kLook.count()))) {
    if (StopSignal() == 0) continue;
    runner.StopScrape();
    runner.WaitForStoppedScrape();
    return true;
  }
  return StopSignal() != 0;
}

PostOutcome RunPostStep(ConsoleWindow& window, runner::Runner& runner, const scrape::Rules& rules,
                        const std::function<void()>& before_posting) {
  runner.session().SetSite(window.FieldText(ui::kFieldSite));
  auto logged_in = std::make_shared<std::atomic<bool>>(false);
  if (!WaitForWork([&runner, logged_in] { logged_in->store(runner.Login()); })) {
    return PostOutcome::kStopped;
  }
  if (!logged_in->load()) return PostOutcome::kLoginFailed;
  if (before_posting) before_posting();
  if (!WaitForWork([&runner, rules] { runner.Post(rules); })) {
    // A posting waiting between two posts ends its wait and sends no more.
    runner.StopPostings();
    return PostOutcome::kStopped;
  }
  return StopSignal() != 0 ? PostOutcome::kStopped : PostOutcome::kPosted;
}

}  // namespace ferrowick::cli
