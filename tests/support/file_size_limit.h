// A full disk, as far as one process can tell: `body` runs while no file of
// the process can grow past `limit_bytes` (RLIMIT_FSIZE), so a write past it
// fails with EFBIG as a full file system fails with ENOSPC. Works as root,
// which every folder permission lets through.
//
// The limit is the whole process's for the time of `body`, not a forked
// child's: a child forked from a test process with running server threads can
// hang on a lock one of those threads held at the fork (the sanitizers'
// allocators do), and `body` may start threads of its own. Each test runs in a
// process of its own, and nothing else in it writes files meanwhile.
#pragma once

#include <signal.h>
#include <sys/resource.h>

#include <functional>

namespace ferrowick::testing {

// Runs `body` under the limit and gives its result; the limit and the
// SIGXFSZ disposition are restored afterwards. False, without running `body`,
// when the limit cannot be set.
inline bool RunWithFileSizeLimit(rlim_t limit_bytes, const std::function<bool()>& body) {
  rlimit saved{};
  if (::getrlimit(RLIMIT_FSIZE, &saved) != 0) return false;
  // The write fails instead of the signal ending the process.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction saved_action {};
  if (::sigaction(SIGXFSZ, &ignore, &saved_action) != 0) return false;
  const rlimit limit{limit_bytes, saved.rlim_max};
  bool result = false;
  if (::setrlimit(RLIMIT_FSIZE, &limit) == 0) {
    result = body();
    ::setrlimit(RLIMIT_FSIZE, &saved);
  }
  ::sigaction(SIGXFSZ, &saved_action, nullptr);
  return result;
}

}  // namespace ferrowick::testing
