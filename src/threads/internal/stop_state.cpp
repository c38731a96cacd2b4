#include "threads/internal/stop_state.h"

#include "threads/event.h"

namespace ferrowick::threads::internal {

namespace {
thread_local StopState* current_stop_state = nullptr;
}  // namespace

void StopState::Request() {
  requested_.store(true, std::memory_order_release);
  // The event outlives this call: its waiter leaves it only after LeaveWait,
  // which waits for this lock.
  std::lock_guard lock(mutex_);
  if (waiting_on_ != nullptr) waiting_on_->WakeAll();
}

void StopState::EnterWait(Event* event) {
  std::lock_guard lock(mutex_);
  waiting_on_ = event;
}

void StopState::LeaveWait() {
  std::lock_guard lock(mutex_);
  waiting_on_ = nullptr;
}

StopState* CurrentStopState() { return current_stop_state; }
void SetCurrentStopState(StopState* state) { current_stop_state = state; }

}  // namespace ferrowick::threads::internal
