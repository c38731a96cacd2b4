/*
 * Passes the routine on to SpawnDetached, where stack size 0 means the platform's default.
 */
#include "threads/detached.h"

#include <utility>

#include "threads/internal/spawn.h"

namespace ferrowick::threads {

bool StartDetached(std::function<void()> routine) {
  return internal::SpawnDetached(std::move(routine), 0);
}

}  // namespace ferrowick::threads
