// Helpers of the concurrency tests: a gate a test opens to let a routine go
// on, and a bounded wait for a condition that another thread makes true.
#pragma once

#include <chrono>

#include "support/wait_until.h"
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

using ferrowick::testing::WaitUntil;

inline int64_t ElapsedMs(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                               since)
      .count();
}

}  // namespace ferrowick::threads::testing
