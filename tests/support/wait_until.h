// Waiting for a condition that another thread makes true.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace ferrowick::testing {

// Polls `done` every 5 ms for up to `limit`; true as soon as it holds. The
// bounds are generous: a slow machine only makes a test wait longer.
inline bool WaitUntil(const std::function<bool()>& done,
                      std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

}  // namespace ferrowick::testing
