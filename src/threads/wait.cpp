#include "threads/wait.h"

#include <chrono>
#include <memory>
#include <mutex>

#include "threads/event.h"
#include "threads/internal/stop_state.h"

namespace ferrowick::threads {

namespace {

std::mutex& HookMutex() {
  static std::mutex mutex;
  return mutex;
}

// Replaced as a whole, so a Pump that runs the old hook keeps it alive.
std::shared_ptr<const std::function<void()>>& Hook() {
  static std::shared_ptr<const std::function<void()>> hook;
  return hook;
}

}  // namespace

bool Pause(int ms) {
  internal::StopState* stop = internal::CurrentStopState();
  if (stop != nullptr && stop->Requested()) return false;
  if (ms <= 0) return true;
  // An event nobody fires: its wait ends at the time-out or at a stop request.
  Event never(Event::Kind::kManualReset, false);
  return never.Wait(ms) != WaitResult::kStopped;
}

bool StopRequested() {
  internal::StopState* stop = internal::CurrentStopState();
  return stop != nullptr && stop->Requested();
}

void Pump() {
  std::shared_ptr<const std::function<void()>> hook;
  {
    std::lock_guard lock(HookMutex());
    hook = Hook();
  }
  if (hook) (*hook)();
}

void SetPumpHook(std::function<void()> hook) {
  auto fresh = hook ? std::make_shared<const std::function<void()>>(std::move(hook)) : nullptr;
  std::lock_guard lock(HookMutex());
  Hook() = std::move(fresh);
}

int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace ferrowick::threads
