// Taking the run directory's lock for one ferrowick-run command: waiting for
// another run (said on standard error unless quiet) or, with --no-wait,
// refusing at once, and ending on a stop signal.
#pragma once

#include <optional>
#include <string>

#include "cli/command_line.h"
#include "files/run_lock.h"

namespace ferrowick::cli {

// Prints "ferrowick-run: " + problem on standard error; the status of a run
// that cannot be made (2).
int Refuse(const std::string& problem);

// Takes `lock` on options.directory; nullopt once it is held, otherwise the
// exit status of the command (2 for a busy directory with --no-wait or a
// lock file that cannot be made, said after `prefix`; 130/143 for a stop
// signal while waiting).
std::optional<int> LockRunDirectory(files::RunLock& lock, const RunOptions& options,
                                    const std::string& prefix = "");

}  // namespace ferrowick::cli
