/*
 * Turns the command line into a RunOptions value or an exit status. Three sub-commands are bound
 * to the fields of one options object, so parsing writes straight into it. Option groups are
 * shared: scrape takes the rule options, post the account options, and all takes both. Checks run
 * during the parse, and a failed one ends it with a message and status 2.
 */
#include "cli/command_line.h"

#include <CLI/CLI.hpp>

#include <climits>
#include <cstdio>

namespace ferrowick::cli {
namespace {

// CLI11 keeps references to the fields bound here and writes them during the parse, so options
// must stay alive and in place until then.
void AddCommonOptions(CLI::App& command, RunOptions& options) {
  command.add_option("--dir", options.directory,
                     "run directory: its user.ini, rules, history and run log (default: .)");
  command.add_flag("-q,--quiet", options.quiet, "print only failures and the summary");
  command.add_flag("--no-wait", options.no_wait,
                   "fail at once (status 2) when another run holds the run directory");
}

// The fields are optionals: one whose option is not given stays nullopt, which means the saved
// value is kept. An option bound here has to be one that both scrape and all accept.
void AddRuleOptions(CLI::App& command, RunOptions& options) {
  RuleOverrides& rules = options.rules;
  command.add_option("--target", rules.target, "list page address (编辑框_采集目标)");
  // The check rejects a value outside the range instead of clamping it, so --pages 0 ends the
  // program with status 2.
  command.add_option("--pages", rules.pages, "number of list pages (编辑框_页数)")
      ->check(CLI::Range(1, INT_MAX));
  command.add_option("--prefix", rules.prefix, "put before every link (编辑框_补齐链接)");
  command.add_option("--rule-file", rules.rule_file, "link rule file, read as 导入正则 reads it")
      ->check(CLI::ExistingFile);
  command.add_option("--threads", rules.threads, "article downloads at once (编辑框_线程数)")
      ->check(CLI::Range(1, 1000));
  command.add_option("--title-before", rules.title_before, "title start marker (编辑框_标题前)");
  command.add_option("--title-after", rules.title_after, "title end marker (编辑框_标题后)");
  command.add_option("--content-before", rules.content_before,
                     "content start marker (编辑框_文章内容前)");
  command.add_option("--content-after", rules.content_after,
                     "content end marker (编辑框_文章内容后)");
  command.add_option("--image-path", rules.image_path, "image path to rewrite (编辑框_图片替换)");
  command.add_option("--image-replacement", rules.image_replacement,
                     "what the image path becomes (编辑框_替换内容)");
  command.add_option("--json", options.json,
                     "write the Results rows as JSON Lines to FILE, or - for standard output");
}

void AddPostOptions(CLI::App& command, RunOptions& options) {
  command.add_option("--category", options.category, "blog category id (default: the one the window saved, else 0)")
      ->check(CLI::NonNegativeNumber);
  command.add_option("--site", options.site, "blog site address (default: the saved one)");
  command.add_option("--account", options.account, "blog account (default: the saved one)");
  // Only the path is stored; the file is not opened during the parse.
  command.add_option("--password-file", options.password_file,
                     "read the password from the first line of FILE (mode 0600 or stricter)");
  // The match is exact, case included: "Emlog6" is refused.
  command.add_option("--blog-kind", options.blog_kind, "emlog6 or emlog-pro (default: the saved one)")
      ->check(CLI::IsMember({"emlog6", "emlog-pro"}));
  command.add_option("--api-key-file", options.api_key_file,
                     "emlog pro: read the API key from the first line of FILE (mode 0600 or "
                     "stricter)");
}

}  // namespace

std::variant<RunOptions, int> ParseCommandLine(int argc, char** argv) {
  RunOptions options;
  CLI::App app{"ferrowick-run: scrape articles by the saved rules and post them to the blog, "
               "without a window"};
  app.name("ferrowick-run");
  // Exactly one sub-command must be given. This also keeps two of them from writing the same
  // shared fields in one run.
  app.require_subcommand(1);
  CLI::App* scrape = app.add_subcommand("scrape", "scrape with the saved rules; writes 运行日志.txt");
  CLI::App* post = app.add_subcommand(
      "post", "log in and post the rows of the last scrape (not yet: the history keeps no rows)");
  CLI::App* all = app.add_subcommand("all", "scrape, then post the new articles");
  for (CLI::App* command : {scrape, post, all}) AddCommonOptions(*command, options);
  AddRuleOptions(*scrape, options);
  AddRuleOptions(*all, options);
  AddPostOptions(*post, options);
  AddPostOptions(*all, options);
  // Bound to all alone, so scrape and post refuse --again as an unknown option.
  all->add_flag("--again", options.again,
                "fetch and post every article, also those fetched or posted before");
  // CLI11 reports help requests as well as mistakes by throwing, and the exit code tells them
  // apart: 0 for help, anything else for an error.
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    // --help (of the program or of one sub-command) prints its page.
    if (error.get_exit_code() == 0) return app.exit(error);
    // Every mistake gives status 2, in place of CLI11's own differing error codes.
    std::fprintf(stderr, "ferrowick-run: %s (see ferrowick-run --help)\n", error.what());
    return 2;
  }
  // One of these three holds after a successful parse, because a sub-command is required.
  if (scrape->parsed()) options.command = Command::kScrape;
  if (post->parsed()) options.command = Command::kPost;
  if (all->parsed()) options.command = Command::kAll;
  return options;
}

}  // namespace ferrowick::cli
