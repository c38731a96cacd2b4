/*
 * Takes SIGINT and SIGTERM on a detached thread with sigwait, so the response runs as ordinary
 * code and not inside a signal handler. The first signal is kept in an atomic that StopSignal
 * reads from any thread.
 */
#include "cli/stop_signals.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <thread>

namespace ferrowick::cli {
namespace {

std::atomic<int> first_signal{0};

sigset_t StopSet() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  return set;
}

}  // namespace

void WatchStopSignals() {
  const sigset_t set = StopSet();
  // Comes before the thread starts: the watcher inherits this mask, and sigwait needs its signals
  // blocked.
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  std::thread([set] {
    for (;;) {
      int signal = 0;
      if (sigwait(&set, &signal) != 0) continue;
      int none = 0;
      // Succeeds only while the stored value is 0. SIGINT followed by SIGTERM therefore keeps
      // SIGINT, and the process exits with 130.
      if (!first_signal.compare_exchange_strong(none, signal)) {
        // Asked twice: the user does not want to wait for the run's end.
        std::fflush(nullptr);
        ::_exit(StopStatus(first_signal.load()));
      }
    }
  }).detach();
}

int StopSignal() { return first_signal.load(); }

}  // namespace ferrowick::cli
