// Helpers of the concurrency tests: a gate a test opens to let a routine go
// on, and a bounded wait for a condition that another thread makes true.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

#include "threads/event.h"

namespace ferrowick::threads::testing {

// A manual-reset gate that routines wait at without reacting to stop
// requests, so that only the test decides when they go on.
class Gate {
 public:
  void Open() { event_.Set(); }
  void Pass() { event_.Wait(std::nullopt, false); }

 private:
  Event event_{Event::Kind::kManualReset, false};
};

// Polls `condition` every millisecond for up to `limit_ms`; true as soon as
// it holds. The bound is generous: a slow machine only makes it wait longer.
inline bool WaitUntil(const std::function<bool()>& condition, int limit_ms = 10000) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limit_ms);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

inline int64_t ElapsedMs(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                               since)
      .count();
}

}  // namespace ferrowick::threads::testing
