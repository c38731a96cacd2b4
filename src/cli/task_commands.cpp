/*
 * Carries out the commands that list tasks and that export or import a task's rules, each
 * returning the exit status. Names arrive as UTF-8, are turned into Text for the account functions
 * and back into UTF-8 for output. Only the import takes the run directory's lock, as it alone
 * writes there.
 */
#include "cli/task_commands.h"

#include "cli/run_directory_lock.h"

#include <cstdio>
#include <string>

#include "account/rule_share.h"
#include "account/task_file.h"
#include "cli/headless_run.h"
#include "cli/stop_signals.h"
#include "files/run_lock.h"
#include "text/codecs.h"

namespace ferrowick::cli {
namespace {

using text::Text;

// Gives the name as typed; callers pass it to FindTask and go on with the name found.
Text GivenTask(const RunOptions& options) {
  return options.task ? text::Utf8ToText(*options.task) : text::Utf8ToText(account::kFirstTaskUtf8);
}

}  // namespace

int ListTasks(const RunOptions& options) {
  for (const Text& name : account::TaskNames(options.directory)) {
    std::printf("%s\n", text::TextToUtf8(name).c_str());
  }
  return kStatusDone;
}

int ExportTaskRules(const RunOptions& options) {
  const std::optional<Text> task = account::FindTask(options.directory, GivenTask(options));
  if (!task) {
    return Refuse("no task is named " + text::TextToUtf8(GivenTask(options)) +
                  ": ferrowick-run tasks lists them");
  }
  const account::Task read = account::ReadTask(options.directory, *task);
  if (!account::ExportRules(options.rule_share_file, read.rules)) {
    return Refuse("cannot write the rule file " + options.rule_share_file.string());
  }
  if (!options.quiet) {
    std::printf("规则已导出：%s → %s\n", text::TextToUtf8(*task).c_str(),
                options.rule_share_file.c_str());
  }
  return kStatusDone;
}

int ImportTaskRules(const RunOptions& options) {
  // The file changes under the run directory's lock, as a run's rules do.
  files::RunLock lock;
  // Taken before the first read, so that the lookup, the reading and the writing back all come
  // after the lock is held.
  if (const std::optional<int> status = LockRunDirectory(lock, options)) return *status;
  const Text given = GivenTask(options);
  std::optional<Text> task = account::FindTask(options.directory, given);
  // For a new task these stay at their defaults; for an existing one they are its saved values,
  // which ImportRules is then given to start from.
  scrape::Rules rules;
  std::optional<Text> category;
  if (task) {
    account::Task read = account::ReadTask(options.directory, *task);
    rules = std::move(read.rules);
    category = std::move(read.category);
  } else {
    // The name is checked before MakeTask, so a refused one writes nothing.
    if (std::string bad = account::CheckNewTaskName(options.directory, given); !bad.empty()) {
      return Refuse(bad);
    }
    if (!account::MakeTask(options.directory, given, std::nullopt)) {
      return Refuse("cannot write " + (options.directory / "user.ini").string());
    }
    task = given;
  }
  const std::optional<account::RuleShareRead> read =
      account::ImportRules(options.rule_share_file, rules);
  if (!read) return Refuse("cannot read the rule file " + options.rule_share_file.string());
  // The category goes back as it was read, since the import supplies only rules.
  if (!account::WriteTaskRules(options.directory, *task, read->rules, category)) {
    return Refuse("cannot write " + (options.directory / "user.ini").string());
  }
  const std::string name = text::TextToUtf8(*task);
  if (!options.quiet) {
    std::printf("规则已导入：%s → %s\n", options.rule_share_file.c_str(), name.c_str());
  }
  // Printed even with quiet set, unlike the line above. Keys a and b are shown as a、b.
  if (!read->skipped.empty()) {
    std::string skipped;
    for (const std::string& key : read->skipped) skipped += (skipped.empty() ? "" : "、") + key;
    std::printf("导入时跳过：%s\n", skipped.c_str());
  }
  return kStatusDone;
}

}  // namespace ferrowick::cli
