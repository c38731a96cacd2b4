/*
 * Cuts a long wait into short ones with Pump between them, the odd remainder first.
 */
#include "threads/internal/sliced_wait.h"

#include "threads/wait.h"

namespace ferrowick::threads::internal {

WaitResult WaitInSlices(Event& event, std::optional<int32_t> timeout_ms) {
  if (!timeout_ms.has_value() || *timeout_ms < 0) {
    WaitResult result = event.Wait(kPumpSliceMs);
    while (result == WaitResult::kTimedOut) {
      Pump();
      result = event.Wait(kPumpSliceMs);
    }
    return result;
  }
  const int32_t slices = *timeout_ms / kPumpSliceMs;
  // For 30 ms the remainder is 0, so this wait only looks, and up to two slices follow.
  WaitResult result = event.Wait(*timeout_ms % kPumpSliceMs);
  for (int32_t made = 0; result == WaitResult::kTimedOut && made < slices; ++made) {
    Pump();
    result = event.Wait(kPumpSliceMs);
  }
  return result;
}

}  // namespace ferrowick::threads::internal
