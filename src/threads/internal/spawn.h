// Starting a detached OS thread with a chosen reserved stack size.
#pragma once

#include <cstddef>
#include <functional>

namespace ferrowick::threads::internal {

// Runs `body` on a new detached thread. `stack_bytes` 0 takes the platform's
// default stack; any other size is reserved as asked, but never below the
// smallest stack this platform (and a sanitizer, when built with one) can
// run on, rounded up to whole pages. False when the thread could not start.
bool SpawnDetached(std::function<void()> body, size_t stack_bytes);

// The stack actually reserved for a request of `stack_bytes` (0: default).
size_t ReservedStackBytes(size_t stack_bytes);

// Lets the next `skip` calls of SpawnDetached go through and makes the
// `count` calls after them fail as if the platform had refused the thread,
// so that tests can reach the start-failure rules. (0, 0) ends it.
void FailSpawnsForTesting(int skip, int count);

}  // namespace ferrowick::threads::internal
