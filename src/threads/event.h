// Events over a mutex and a condition variable: auto-reset signals that
// release one waiter per firing (or stay on until one wait takes them) and
// manual-reset gates that let every waiter pass while open. A wait made on a
// Thread object's thread that has been asked to stop returns at once.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>

namespace ferrowick::threads {

// kClosed: the event was released (Close) before or during the wait.
enum class WaitResult { kSignaled, kTimedOut, kStopped, kClosed };

class Event {
 public:
  enum class Kind { kAutoReset, kManualReset };

  Event(Kind kind, bool on);
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  // Auto-reset: releases one waiting thread, or stays on until one wait takes
  // it when nobody waits; firing an event that is already on changes nothing.
  // Manual-reset: opens the gate and releases every waiter, also those that a
  // Reset right after would otherwise shut in.
  void Set();
  // Turns the event off (closes a gate; drops a pending auto-reset firing).
  void Reset();
  // Waits up to `timeout_ms` (left out or negative: no limit; 0: only looks).
  // An auto-reset event is turned off by the wait that takes it. Returns
  // kStopped without taking the event when the calling thread has been asked
  // to stop (before or during the wait), unless `stoppable` is false.
  WaitResult Wait(std::optional<int64_t> timeout_ms = std::nullopt, bool stoppable = true);
  // Wait(0) that ignores stop requests: true when it took (or passed) the event.
  bool TryTake();
  bool IsOn() const { return on_.load(std::memory_order_acquire); }
  // Threads asleep in Wait right now.
  int Waiters();

  // Releases the event as a platform handle is released: every wait, those
  // under way included, returns kClosed and Set does nothing until Reopen.
  void Close();
  // Makes a released event usable again, on or off.
  void Reopen(bool on);

  // Wakes every waiter so that it looks at its stop request again.
  void WakeAll();

 private:
  bool TakeFast();

  const Kind kind_;
  std::atomic<bool> on_;
  std::atomic<bool> closed_{false};
  std::mutex mutex_;
  std::condition_variable cv_;
  int waiting_ = 0;          // threads inside the slow wait (guarded by mutex_)
  int releases_ = 0;         // auto-reset firings handed to waiters, not yet taken
  uint64_t generation_ = 0;  // manual-reset: counts Set calls
};

}  // namespace ferrowick::threads
