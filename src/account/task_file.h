// The tasks of a run directory: each a name, a rule set, a blog (kind, site,
// account; its password or API key in the Secret Service) and a category.
//
// The first task is "默认任务" and is what user.ini always held: its rules and
// category in section "规则", its blog in "账号" (account_file.h), its secrets
// the two items of saved_password.h. A file of an older program is therefore
// one task, read unchanged, and a run directory with one task writes exactly
// the file it wrote before. Every other task is a section "任务:" + name of the
// same file (GB18030 like the rest), in the order the tasks were made: the
// keys of "规则" (one loop over the rules table), 组合框1, and its blog as
// 博客类型 ("emlog6" / "emlog-pro"), 博客网址 and 博客账号, each value
// EncodeProfileValue of its text. Its secret is the per-blog item of
// saved_password.h.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scrape/rules.h"
#include "text/text.h"
#include "ui/blog_kind.h"

namespace ferrowick::account {

inline constexpr std::string_view kFirstTaskUtf8 = "默认任务";

struct TaskBlog {
  ui::BlogKind kind = ui::BlogKind::kEmlog6;
  text::Text site{};
  text::Text account{};
};

struct Task {
  text::Text name{};
  scrape::Rules rules{};  // rules.task is TaskKey(name)
  TaskBlog blog{};
  std::optional<text::Text> category{};
};

// Whether `name` is the first task's name.
bool IsFirstTask(const text::Text& name);

// The key the history and the run-log file know a task by: empty for the
// first task (so the history of an older program is its own), the name for
// another.
text::Text TaskKey(const text::Text& name);

// The names of the tasks, the first task's first.
std::vector<text::Text> TaskNames(const std::filesystem::path& run_directory);

// The task's name as stored (names are compared as the file compares section
// names: ASCII letters in either case, blanks at the ends cut); nullopt when
// there is no such task.
std::optional<text::Text> FindTask(const std::filesystem::path& run_directory,
                                   const text::Text& name);

// What is wrong with `name` as the name of a new task (or a renamed one),
// UTF-8; empty when nothing is: it must not be empty or longer than 64
// characters, hold none of "[", "]", "/", "\", "=" or a control character, have
// no blanks at its ends, and name no task that exists.
std::string CheckNewTaskName(const std::filesystem::path& run_directory, const text::Text& name);

// The task `name` (it must exist): its rules read over the rules table's
// defaults, its blog and its category. Each saved rule value that cannot be
// read adds a line to `problems` when given (ReadRules).
Task ReadTask(const std::filesystem::path& run_directory, const text::Text& name,
              std::vector<text::Text>* problems = nullptr);

// Writes the task's rules and, when given, its category (the first task:
// account::WriteRules). A task that does not exist yet is made, after the
// others. False when the file cannot be written.
bool WriteTaskRules(const std::filesystem::path& run_directory, const text::Text& name,
                    const scrape::Rules& rules, const std::optional<text::Text>& category);

// Writes the blog of a task other than the first (the first task's is the
// account entry, written at a login by SaveAccount).
bool WriteTaskBlog(const std::filesystem::path& run_directory, const text::Text& name,
                   const TaskBlog& blog);

// 新建 / 复制: a new task `name` with `from`'s rules, blog and category (a new
// task: the rules table's defaults and no blog). The name must pass
// CheckNewTaskName. False when the file cannot be written.
bool MakeTask(const std::filesystem::path& run_directory, const text::Text& name,
              const std::optional<text::Text>& from);

// 重命名 / 删除 of a task other than the first (the first task is the file's
// own sections and stays). The file only: the front end moves or forgets the
// task's history (history::HistoryStore::RenameTask / ForgetTask). False when
// nothing was changed.
bool RenameTask(const std::filesystem::path& run_directory, const text::Text& from,
                const text::Text& to);
bool RemoveTask(const std::filesystem::path& run_directory, const text::Text& name);

}  // namespace ferrowick::account
