// The sub-commands of ferrowick-run that work on the run directory's tasks
// rather than run one: `tasks` (their names, one a line), `rules export`
// (one task's rules to a rule file, account/rule_share.h) and `rules import`
// (a rule file into one task, made when it does not exist yet).
#pragma once

#include "cli/command_line.h"

namespace ferrowick::cli {

// Each returns the exit status: 0 done, 2 with a line on standard error when
// the task, the file or the run directory will not do.
int ListTasks(const RunOptions& options);
int ExportTaskRules(const RunOptions& options);
int ImportTaskRules(const RunOptions& options);

}  // namespace ferrowick::cli
