// The command line of ferrowick-run, read with CLI11: the sub-command (scrape,
// post or all), the run directory and the options that override the saved
// rule fields, the run options, the account and the output. The options every
// sub-command has (--dir, --quiet, --no-wait) may stand before or after the
// sub-command's name. No option takes a password.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <variant>

namespace ferrowick::cli {

enum class Command { kScrape, kPost, kAll };

// Values that replace the saved rule fields of the run directory, as typed
// (UTF-8); nullopt keeps the saved one.
struct RuleOverrides {
  std::optional<std::string> target;  // 编辑框_采集目标
  std::optional<int> pages;           // 编辑框_页数
  std::optional<std::string> prefix;  // 编辑框_补齐链接
  std::optional<int> threads;         // 编辑框_线程数
  std::optional<std::string> title_before;
  std::optional<std::string> title_after;
  std::optional<std::string> content_before;
  std::optional<std::string> content_after;
  std::optional<std::string> image_path;
  std::optional<std::string> image_replacement;
  std::optional<std::filesystem::path> rule_file;  // the link rule, read as the import button reads it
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
  std::optional<bool> drafts;         // 存为草稿 for post and all; left out: the saved one
  std::optional<bool> upload_images;  // 图片上传到博客 for post and all; left out: the saved one
};

// The options, or the exit status when the command line ends the program
// here: 0 after --help, 2 after a message naming what is wrong with it.
std::variant<RunOptions, int> ParseCommandLine(int argc, char** argv);

}  // namespace ferrowick::cli
