// A full disk, as far as one process can tell: `body` runs in a forked child
// whose files cannot grow past `limit_bytes` (RLIMIT_FSIZE), so a write past
// it fails with EFBIG as a full file system fails with ENOSPC. Works as root,
// which every folder permission lets through.
#pragma once

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace ferrowick::testing {

// True when the child ran `body` to its end and `body` returned true. Only
// the calling thread exists in the child: `body` must not wait on a thread of
// the test process (servers running there still answer over sockets).
inline bool RunWithFileSizeLimit(rlim_t limit_bytes, const std::function<bool()>& body) {
  const pid_t child = ::fork();
  if (child < 0) return false;
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);  // the write fails instead of ending the process
    const rlimit limit{limit_bytes, limit_bytes};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(2);
    ::_exit(body() ? 0 : 1);
  }
  int status = 0;
  if (::waitpid(child, &status, 0) != child) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace ferrowick::testing
