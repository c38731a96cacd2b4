// The pumping wait of the Thread object: waits in slices of 15 ms and pumps
// the window between two slices.
#pragma once

#include <cstdint>
#include <optional>

#include "threads/event.h"

namespace ferrowick::threads::internal {

inline constexpr int kPumpSliceMs = 15;

// Without a time-out (left out or negative): waits 15 ms, and while that
// times out pumps and waits 15 ms again. With a time-out t: a first wait of
// t mod 15 ms, then, while the last wait timed out and fewer than t div 15
// slices were made: pump, wait 15 ms. Stops at the first wait that ends in
// another way (the event, a stop request).
//   t = 100: 10 ms, then at most 6 slices; t = 14: 14 ms and no slice.
WaitResult WaitInSlices(Event& event, std::optional<int32_t> timeout_ms);

}  // namespace ferrowick::threads::internal
