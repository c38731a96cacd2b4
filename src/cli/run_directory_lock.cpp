/*
 * Takes the run directory's lock and turns each outcome into either nothing, which lets the
 * command go on, or the exit status it must end with. Refusals go through Refuse, which prints the
 * reason and gives that status.
 */
#include "cli/run_directory_lock.h"

#include <cstdio>

#include "cli/headless_run.h"
#include "cli/stop_signals.h"

namespace ferrowick::cli {

int Refuse(const std::string& problem) {
  std::fprintf(stderr, "ferrowick-run: %s\n", problem.c_str());
  return kStatusBadRun;
}

std::optional<int> LockRunDirectory(files::RunLock& lock, const RunOptions& options,
                                    const std::string& prefix) {
  std::string problem;
  const files::RunLock::Outcome locked = lock.Acquire(
      options.directory, !options.no_wait, [] { return StopSignal() != 0; },
      [&] {
        if (!options.quiet) {
          std::fprintf(stderr, "ferrowick-run: waiting for the other run on %s to end\n",
                       options.directory.c_str());
        }
      },
      &problem);
  switch (locked) {
    case files::RunLock::Outcome::kLocked:
      return std::nullopt;
    case files::RunLock::Outcome::kBusy:
      return Refuse(prefix + "the run directory " + options.directory.string() +
                    " is in use by another ferrowick-run");
    case files::RunLock::Outcome::kStopped:
      return StopStatus(StopSignal());
    // Leaves the switch so that the failure is refused below, with the string handed to Acquire as
    // its reason.
    case files::RunLock::Outcome::kFailed:
      break;
  }
  return Refuse(prefix + problem);
}

}  // namespace ferrowick::cli
