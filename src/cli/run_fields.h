// Filling the console window for a run the way a user fills the main window:
// the saved rule fields of the run directory with the command line's
// overrides, the link rule, and the blog account with its password. Each
// step checks what it filled and names the first problem, so that a run with
// a bad argument stops before it touches anything.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "cli/command_line.h"
#include "cli/console_window.h"
#include "scrape/rules.h"
#include "text/text.h"

namespace ferrowick::cli {

// The task a run uses: --task (as the file spells it), else the first task.
text::Text TaskName(const RunOptions& options);

// The run's rules: the rule set the window saved in the run directory's
// user.ini (the rule fields, the thread count, the run options, the link
// rule), then the command line's overrides, one loop over the rules table;
// --rule-file replaces the link rule. For `all` the two history options are
// on unless --again, and 存为草稿 and 图片上传到博客 as --draft, --images and
// their --no- forms say; the posting takes its option boxes from them. The
// window's controls are set to them too. Empty when they make a run;
// otherwise a one-line reason: no link rule, a rule file that cannot be read
// or holds an invalid regular expression, a rule's file that cannot be read,
// no target address, no thread count.
std::string PrepareRules(ConsoleWindow& window, const RunOptions& options, scrape::Rules* rules);

// The saved rule set, for a run that posts without scraping (the drafts and
// images options, 跳过已发布), with --draft, --images and their --no- forms
// over the saved boxes, shown in the window's controls too; the posting
// takes its option boxes from it. Empty when they make a run; otherwise the
// reason (a rule's file that cannot be read).
std::string LoadSavedRules(ConsoleWindow& window, const RunOptions& options,
                           scrape::Rules* rules);

// The category the posting sends: --category, else the one the window saved
// from 组合框1 with the rule set; nullopt: none, which posts as "0".
std::optional<text::Text> PostingCategory(const RunOptions& options);

// The account, password and site fields: the account file of the run
// directory, --site and --account over it; the password from --password-file,
// else FERROWICK_PASSWORD, else the one the window saved in the Secret
// Service (or the older account file's own). Empty when all three are there;
// otherwise a one-line reason.
std::string PrepareAccount(ConsoleWindow& window, const RunOptions& options);

}  // namespace ferrowick::cli
