// SIGINT and SIGTERM as a stop request: the signals are blocked in every
// thread and taken by one watcher thread, which records the first one; the
// run looks at it at each of its waits and stops as the stop button stops a
// scrape. A second signal ends the process at once with the same status.
#pragma once

namespace ferrowick::cli {

// Blocks the two signals in the calling thread (and so in every thread it
// starts afterwards) and starts the watcher. Call first thing in main.
void WatchStopSignals();

// The first stop signal taken (SIGINT or SIGTERM); 0 while none came.
int StopSignal();

// The exit status of a run ended by `signal`: 128 + its number (130, 143).
inline int StopStatus(int signal) { return 128 + signal; }

}  // namespace ferrowick::cli
