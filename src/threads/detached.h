// Starting a routine on a detached OS thread that nothing waits for or keeps
// afterwards: for work that reports its own results, such as the window's
// login and posting runs.
#pragma once

#include <functional>

namespace ferrowick::threads {

// Runs `routine` on a new detached thread with the platform's default stack
// and keeps nothing of it. False when the thread could not start; the routine
// then never runs.
//   StartDetached([context] { Login(*context); });
bool StartDetached(std::function<void()> routine);

}  // namespace ferrowick::threads
