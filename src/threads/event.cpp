/*
 * Keeps an atomic flag for quick looks and, under one mutex, counters for threads that sleep. A
 * wait tries the flag first, then registers with its thread's stop state, looks again under the
 * lock and sleeps. Set turns the flag on or, when an auto-reset event has sleepers, hands one of
 * them a release instead.
 */
#include "threads/event.h"

#include <chrono>

#include "threads/internal/stop_state.h"

namespace ferrowick::threads {

Event::Event(Kind kind, bool on) : kind_(kind), on_(on) {}

// For an auto-reset event the exchange lets just one of several racing waits turn the flag off.
bool Event::TakeFast() {
  if (kind_ == Kind::kManualReset) return on_.load(std::memory_order_acquire);
  bool expected = true;
  return on_.compare_exchange_strong(expected, false, std::memory_order_acq_rel);
}

void Event::Set() {
  // An event that is already on stays on; its waiters were woken when it
  // turned on. This keeps firing a signal nobody waits for cheap.
  if (on_.load(std::memory_order_acquire)) return;
  std::lock_guard lock(mutex_);
  if (closed_.load(std::memory_order_relaxed)) return;
  if (kind_ == Kind::kManualReset) {
    on_.store(true, std::memory_order_release);
    // A sleeper compares this with the value it started from, so a Reset before it runs cannot
    // hold it back.
    ++generation_;
    cv_.notify_all();
  } else if (waiting_ > releases_) {
    ++releases_;  // handed straight to one waiter: the event stays off
    cv_.notify_all();
  } else {
    // With two sleepers, two quick firings raise releases_ to 2; a third lands here and waits for
    // a later Wait.
    on_.store(true, std::memory_order_release);
  }
}

// Touches only the flag, so releases already handed to sleepers still let them through.
void Event::Reset() { on_.store(false, std::memory_order_release); }

bool Event::TryTake() { return Wait(0, false) == WaitResult::kSignaled; }

void Event::Close() {
  std::lock_guard lock(mutex_);
  closed_.store(true, std::memory_order_release);
  on_.store(false, std::memory_order_release);
  releases_ = 0;  // the waiters under way leave with kClosed
  cv_.notify_all();
}

void Event::Reopen(bool on) {
  std::lock_guard lock(mutex_);
  closed_.store(false, std::memory_order_release);
  on_.store(on, std::memory_order_release);
  if (on) ++generation_;
}

int Event::Waiters() {
  std::lock_guard lock(mutex_);
  return waiting_;
}

// Holding the lock means a waiter is either before its stop check or already asleep, so the wake
// cannot fall between the two.
void Event::WakeAll() {
  std::lock_guard lock(mutex_);
  cv_.notify_all();
}

WaitResult Event::Wait(std::optional<int64_t> timeout_ms, bool stoppable) {
  internal::StopState* stop = stoppable ? internal::CurrentStopState() : nullptr;
  if (stop != nullptr && stop->Requested()) return WaitResult::kStopped;
  if (closed_.load(std::memory_order_acquire)) return WaitResult::kClosed;
  if (TakeFast()) return WaitResult::kSignaled;
  const bool limited = timeout_ms.has_value() && *timeout_ms >= 0;
  if (limited && *timeout_ms == 0) return WaitResult::kTimedOut;
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(limited ? *timeout_ms : 0);

  // Must run without mutex_ held: StopState::Request holds its own lock while WakeAll takes
  // mutex_, so the opposite order could deadlock. LeaveWait follows the same rule.
  if (stop != nullptr) stop->EnterWait(this);
  WaitResult result = WaitResult::kTimedOut;
  {
    // A Set since the first look did not count this thread as waiting, so the flag is tried again
    // before sleeping.
    std::unique_lock lock(mutex_);
    const uint64_t generation = generation_;
    auto ready = [&] {
      if (kind_ == Kind::kManualReset) {
        return on_.load(std::memory_order_acquire) || generation_ != generation;
      }
      return releases_ > 0;
    };
    if (closed_.load(std::memory_order_relaxed)) {
      result = WaitResult::kClosed;
    } else if (TakeFast()) {
      result = WaitResult::kSignaled;
    } else {
      ++waiting_;
      for (;;) {
        if (closed_.load(std::memory_order_relaxed)) {
          result = WaitResult::kClosed;
          break;
        }
        if (ready()) {
          if (kind_ == Kind::kAutoReset) --releases_;
          result = WaitResult::kSignaled;
          break;
        }
        if (stop != nullptr && stop->Requested()) {
          result = WaitResult::kStopped;
          break;
        }
        if (!limited) {
          cv_.wait(lock);
        } else if (cv_.wait_until(lock, deadline) == std::cv_status::timeout && !ready()) {
          // A firing that arrives together with the deadline makes ready() true and is taken on
          // the next round instead.
          result = WaitResult::kTimedOut;
          break;
        }
      }
      --waiting_;
      // A firing handed to the waiters that none of them will take now stays
      // on for the next wait.
      if (kind_ == Kind::kAutoReset && releases_ > waiting_ &&
          !closed_.load(std::memory_order_relaxed)) {
        --releases_;
        on_.store(true, std::memory_order_release);
      }
    }
  }
  if (stop != nullptr) stop->LeaveWait();
  return result;
}

}  // namespace ferrowick::threads
