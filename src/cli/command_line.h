// The command line of ferrowick-run, read with CLI11: the sub-command (scrape,
// post or all), the run directory and the options that override the saved
// rule fields, the run options, the account and the output. The options every
// sub-command has (--dir, --quiet, --no-wait) may stand before or after the
// sub-command's name. No option takes a password.
#pragma once

#include <array>
#include <filesystem>
#include <iterator>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "scrape/rule_table.h"

namespace ferrowick::cli {

enum class Command {
  kScrape,
  kPost,
  kAll,
  kTasks,        // lists the run directory's tasks
  kRulesExport,  // writes one task's rules to a rule file
  kRulesImport,  // reads a rule file into one task (made when it does not exist)
  kExtract,      // prints what 自动 takes from pages
};

inline constexpr std::size_t kRuleCount = std::size(scrape::kRuleTable);

// Values that replace the saved rules of the run directory, one place per row
// of the rules table, the slot its kind uses: the text as typed (UTF-8), the
// number, the box's --NAME / --no-NAME, the link rule's file (read as the
// window's import reads it). nullopt keeps the saved one.
struct RuleOverrides {
  std::array<std::optional<std::string>, kRuleCount> texts;
  std::array<std::optional<int>, kRuleCount> numbers;
  std::array<std::optional<bool>, kRuleCount> boxes;
  std::array<std::optional<std::filesystem::path>, kRuleCount> files;  // kLines: the value's file
  std::optional<std::filesystem::path> rule_file;
};

struct RunOptions {
  Command command = Command::kScrape;
  std::filesystem::path directory = ".";
  bool quiet = false;
  bool no_wait = false;
  bool again = false;               // all: posts and fetches every article again
  std::optional<std::string> json;  // a file, or "-" for standard output
  RuleOverrides rules;
  std::optional<int> category;  // left out: the saved one, else none, which posts as "0"
  std::optional<std::string> site;
  std::optional<std::string> account;
  std::optional<std::filesystem::path> password_file;
  std::optional<std::string> blog_kind;  // "emlog6" or "emlog-pro"; left out: the saved one
  std::optional<std::filesystem::path> api_key_file;
  std::optional<std::string> task;        // UTF-8; left out: the first task
  bool every_task = false;                // scrape and all: each task in turn
  std::filesystem::path rule_share_file;  // rules export / import
  // extract: the page's address to fetch, or the saved pages to read (with
  // the address their relative links resolve against), printed as text or
  // as JSON Lines (`json` set to "-").
  std::optional<std::string> extract_url;
  std::vector<std::filesystem::path> extract_files;
  std::optional<std::string> extract_base;
  // scrape, all: title, content and links taken by 自动 for this run.
  bool auto_rules = false;
};

// The options, or the exit status when the command line ends the program
// here: 0 after --help, 2 after a message naming what is wrong with it.
std::variant<RunOptions, int> ParseCommandLine(int argc, char** argv);

}  // namespace ferrowick::cli
