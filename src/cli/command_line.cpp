/*
 * Turns argv into one RunOptions value, or into the exit status that ends the program.
 * ParseCommandLine builds a CLI11 command tree whose options write straight into local structures,
 * parses once, then settles what the parser does not: which sub-command ran, which side of its
 * name gave the shared options, and which combinations are refused. The helpers above it register
 * the options; for the rule fields they walk the rules table, so a row's index there is also its
 * slot in RuleOverrides. The on/off boxes get their values only after parsing, from the order in
 * which their flags appeared.
 */
#include "cli/command_line.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <string>
#include <vector>

namespace ferrowick::cli {
namespace {

// The options every sub-command has, as given at one level of the command
// line: before the sub-command's name (the program's own options) or after it.
struct CommonOptions {
  // Stays empty instead of defaulting to "." here, so that ParseCommandLine can tell a directory
  // typed on one side from none at all, and refuse two.
  std::optional<std::filesystem::path> directory;
  bool quiet = false;
  bool no_wait = false;
  std::optional<std::string> task;
};

// CLI11 keeps references to the fields of `common` and writes them while parsing, so the structure
// must stay in place until parse() returns. Each level needs its own: with a shared one, the side
// of the name an option stood on would be lost.
void AddCommonOptions(CLI::App& command, CommonOptions& common) {
  command.add_option("--dir", common.directory,
                     "run directory: its user.ini, rules, history and run log (default: .)");
  command.add_flag("-q,--quiet", common.quiet, "print only failures and the summary");
  command.add_flag("--no-wait", common.no_wait,
                   "fail at once (status 2) when another run holds the run directory");
  command.add_option("--task", common.task,
                     "the task whose rules, blog, category, history and run log the run uses "
                     "(default: the first, 默认任务)");
}

// A box of the window as two flags, --NAME and --no-NAME; the last one given
// wins, and neither keeps the value the window saved.
struct Switch {
  // Null in the slot of a row that has no box for the command; ParseCommandLine tests this before
  // it asks for a value.
  CLI::Option* on = nullptr;
  CLI::Option* off = nullptr;
};

// `name` comes bare, without dashes. Flag overrides are disabled because SwitchValue looks only at
// whether a flag appeared: --NAME=false would otherwise be read as on, and is a parse error
// instead.
Switch AddSwitch(CLI::App& command, const std::string& name, const std::string& on_text,
                 const std::string& off_text) {
  return {command.add_flag("--" + name, on_text)->disable_flag_override(),
          command.add_flag("--no-" + name, off_text)->disable_flag_override()};
}

// Walks the options in the order they were typed and lets each match overwrite the one before.
// --NAME --no-NAME gives true, then false, so the result is false; with neither flag it stays
// nullopt. Call it only after parse(), and with the command the switch was added to, as another
// command's order never holds these pointers.
std::optional<bool> SwitchValue(const CLI::App& command, const Switch& box) {
  std::optional<bool> value;
  for (const CLI::Option* option : command.parse_order()) {
    if (option == box.on) value = true;
    if (option == box.off) value = false;
  }
  return value;
}

// The switches of the option boxes a command has, one per row of the rules
// table that has them (the others stay empty).
using BoxSwitches = std::array<Switch, kRuleCount>;

// The rules table's options of `use` for one sub-command, in the table's order.
BoxSwitches AddTableOptions(CLI::App& command, RuleOverrides& rules, scrape::RuleOption use) {
  BoxSwitches switches;
  for (std::size_t i = 0; i < kRuleCount; ++i) {
    const scrape::RuleField& rule = scrape::kRuleTable[i];
    // Rows of the other use are passed over but still counted, so `i` stays the table row and
    // picks the matching slot in the arrays of RuleOverrides.
    if (rule.option != use) continue;
    const std::string name = "--" + std::string(rule.flag);
    const std::string help(rule.help);
    switch (rule.kind) {
      case scrape::RuleKind::kText:
        command.add_option(name, rules.texts[i], help);
        break;
      case scrape::RuleKind::kNumber:
        // Both ends of the range are allowed. A number outside them makes parse() throw, so it
        // ends in status 2 and never reaches the run.
        command.add_option(name, rules.numbers[i], help)->check(CLI::Range(rule.min, rule.max));
        break;
      case scrape::RuleKind::kBox:
        // AddSwitch puts the dashes on itself, so it gets the bare flag. Nothing goes into
        // `rules.boxes` yet: the two flags can only be weighed against each other after parsing.
        switches[i] = AddSwitch(command, std::string(rule.flag), help, std::string(rule.off_help));
        break;
      case scrape::RuleKind::kLinkRule:
        // This slot is not indexed by row. The file must exist when the arguments are parsed, but
        // only its path is kept; the content is not read here.
        command.add_option(name, rules.rule_file, help)->check(CLI::ExistingFile);
        break;
      case scrape::RuleKind::kLines:
        command.add_option(name, rules.files[i], help)->check(CLI::ExistingFile);
        break;
      case scrape::RuleKind::kChoice: {
        std::vector<std::string> captions(rule.choices.begin(), rule.choices.end());
        // Stored like free text, in the row's `texts` slot, but only a caption from the table is
        // accepted.
        command.add_option(name, rules.texts[i], help)->check(CLI::IsMember(captions));
        break;
      }
    }
  }
  return switches;
}

// Scrape and all both register these onto the same `options`. That works because a single
// sub-command is accepted, so at most one of the two sets is written.
void AddRuleOptions(CLI::App& command, RunOptions& options) {
  AddTableOptions(command, options.rules, scrape::RuleOption::kScrape);
  command.add_option("--json", options.json,
                     "write the Results rows as JSON Lines to FILE, or - for standard output");
  command.add_flag("--auto", options.auto_rules,
                   "take the titles, contents and article links by 自动 for this run (found "
                   "without rules; no link rule needed)");
}

// Returns the switches because each command owns its flags, and the caller must keep those of post
// and all apart. An option left out leaves its field empty, which stands for the saved value. The
// password and API key files are taken as paths and are not opened here.
BoxSwitches AddPostOptions(CLI::App& command, RunOptions& options) {
  command.add_option("--category", options.category, "blog category id (default: the one the window saved, else 0)")
      ->check(CLI::NonNegativeNumber);
  command.add_option("--site", options.site, "blog site address (default: the saved one)");
  command.add_option("--account", options.account, "blog account (default: the saved one)");
  command.add_option("--password-file", options.password_file,
                     "read the password from the first line of FILE (mode 0600 or stricter)");
  command.add_option("--blog-kind", options.blog_kind, "emlog6 or emlog-pro (default: the saved one)")
      ->check(CLI::IsMember({"emlog6", "emlog-pro"}));
  command.add_option("--api-key-file", options.api_key_file,
                     "emlog pro: read the API key from the first line of FILE (mode 0600 or "
                     "stricter)");
  return AddTableOptions(command, options.rules, scrape::RuleOption::kPost);
}

}  // namespace

std::variant<RunOptions, int> ParseCommandLine(int argc, char** argv) {
  RunOptions options;
  CLI::App app{"ferrowick-run: scrape articles by the saved rules and post them to the blog, "
               "without a window"};
  app.name("ferrowick-run");
  // Exactly one sub-command: none, or a second one, is a parse error. The branches after parsing
  // rely on this when they set `command` and `after`.
  app.require_subcommand(1);
  app.footer(
      "--dir, --quiet and --no-wait stand before or after the sub-command; "
      "ferrowick-run SUBCOMMAND --help lists the sub-command's options.\n"
      "Exit status: 0 every page fetched and every post accepted; 1 some list page, article or "
      "post failed; 2 bad arguments, rules or run directory, or the run directory is locked with "
      "--no-wait; 3 the login failed; 4 half or more of the articles (at least 3) came out with "
      "an empty title or content: the rules probably no longer match the site (规则可能已失效); "
      "130, 143 stopped by SIGINT, SIGTERM.");
  // --dir, --quiet and --no-wait are the program's own and each sub-command's,
  // so that they may stand on either side of the sub-command's name.
  CommonOptions before;
  AddCommonOptions(app, before);
  CLI::App* scrape = app.add_subcommand("scrape", "scrape with the saved rules; writes 运行日志.txt");
  CLI::App* post =
      app.add_subcommand("post", "log in and post the rows of the run directory's last scrape");
  CLI::App* all = app.add_subcommand("all", "scrape, then post the new articles");
  CLI::App* tasks = app.add_subcommand("tasks", "list the run directory's tasks, one a line");
  CLI::App* rules = app.add_subcommand("rules", "export or import one task's rules as a rule file");
  // Also exactly one, so that after parsing "not export" can be taken to mean import.
  rules->require_subcommand(1);
  CLI::App* rules_export = rules->add_subcommand(
      "export", "write the task's rules (never a password, key or cookie) to FILE");
  CLI::App* rules_import = rules->add_subcommand(
      "import", "read FILE's rules into the task, made when it does not exist yet");
  // Both FILE arguments fill the same field. Export does not ask for an existing file, since the
  // run may be about to create it; import does.
  rules_export->add_option("FILE", options.rule_share_file, "the rule file")->required();
  rules_import->add_option("FILE", options.rule_share_file, "the rule file")
      ->required()
      ->check(CLI::ExistingFile);
  // One structure per sub-command, alive until the function returns: parse() writes into them and
  // `after` later points at one of them.
  CommonOptions after_scrape;
  CommonOptions after_post;
  CommonOptions after_all;
  CommonOptions after_tasks;
  CommonOptions after_rules;
  CommonOptions after_export;
  CommonOptions after_import;
  AddCommonOptions(*scrape, after_scrape);
  AddCommonOptions(*post, after_post);
  AddCommonOptions(*all, after_all);
  AddCommonOptions(*tasks, after_tasks);
  AddCommonOptions(*rules, after_rules);
  AddCommonOptions(*rules_export, after_export);
  AddCommonOptions(*rules_import, after_import);
  for (CLI::App* command : {scrape, all}) {
    command->add_flag("--every-task", options.every_task,
                      "run each task in turn, its log lines prefixed [名称], its own run-log file; "
                      "the status is the worst of them");
  }
  AddRuleOptions(*scrape, options);
  AddRuleOptions(*all, options);
  const BoxSwitches post_switches = AddPostOptions(*post, options);
  const BoxSwitches all_switches = AddPostOptions(*all, options);
  CLI::App* extract = app.add_subcommand(
      "extract", "print the title and article that 自动 takes from a page, found without rules");
  CommonOptions after_extract;
  AddCommonOptions(*extract, after_extract);
  // Not marked as required, since --html can stand in for it; the pair is checked by hand after
  // parsing.
  extract->add_option("URL", options.extract_url, "the page to fetch");
  extract->add_option("--html", options.extract_files, "read the pages from these FILEs instead")
      ->check(CLI::ExistingFile);
  extract->add_option("--url", options.extract_base,
                      "the ADDRESS the pages of --html came from (their links resolve against it)");
  // A flag here, while the --json of scrape and all takes a file name. It becomes "-" after
  // parsing, so that `options.json` has one meaning for all of them.
  bool extract_json = false;
  extract->add_flag("--json", extract_json,
                    "one JSON object a line per page: file or url, title, content, text");
  all->add_flag("--again", options.again,
                "fetch and post every article, also those fetched or posted before");
  try {
    // The checks attached above run in here too, so a missing file or an unlisted choice is thrown
    // from this call.
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    // --help (of the program or of one sub-command) prints its page.
    if (error.get_exit_code() == 0) return app.exit(error);
    // Handled here and not by app.exit(), which would return CLI11's own error codes instead of
    // the documented 2.
    std::fprintf(stderr, "ferrowick-run: %s (see ferrowick-run --help)\n", error.what());
    return 2;
  }
  // Starts at scrape, matching the default of `options.command`; each other sub-command points it
  // at its own options.
  const CommonOptions* after = &after_scrape;
  if (extract->parsed()) {
    options.command = Command::kExtract;
    after = &after_extract;
    // Equal sides mean both or neither: a URL with files gives true == true, and nothing at all
    // gives false == false. Exactly one source gets past this.
    if (options.extract_url.has_value() == !options.extract_files.empty()) {
      std::fprintf(stderr,
                   "ferrowick-run: extract takes either a URL or --html FILE... (see "
                   "ferrowick-run extract --help)\n");
      return 2;
    }
    if (options.extract_base && options.extract_files.empty()) {
      std::fprintf(stderr,
                   "ferrowick-run: --url goes with --html (see ferrowick-run extract --help)\n");
      return 2;
    }
    if (extract_json) options.json = "-";
  }
  if (scrape->parsed()) options.command = Command::kScrape;
  if (post->parsed()) {
    options.command = Command::kPost;
    after = &after_post;
  }
  if (all->parsed()) {
    options.command = Command::kAll;
    after = &after_all;
  }
  if (tasks->parsed()) {
    options.command = Command::kTasks;
    after = &after_tasks;
  }
  // Declared outside the block because `after` may point at it until the end of the function.
  CommonOptions rules_level;
  if (rules->parsed()) {
    options.command = rules_export->parsed() ? Command::kRulesExport : Command::kRulesImport;
    // The inner level wins without an error: rules --dir a export --dir b uses b. The refusals
    // further down compare only the program's own level with this merged one.
    const CommonOptions& inner = rules_export->parsed() ? after_export : after_import;
    // "rules" and its own sub-command are one level of the command line.
    rules_level.directory = inner.directory ? inner.directory : after_rules.directory;
    rules_level.quiet = inner.quiet || after_rules.quiet;
    rules_level.no_wait = inner.no_wait || after_rules.no_wait;
    rules_level.task = inner.task ? inner.task : after_rules.task;
    after = &rules_level;
  }
  // Past this check at most one side holds a task, so the choice made below needs no order of
  // precedence. Giving the same name twice is refused as well.
  if (before.task && after->task) {
    std::fprintf(stderr,
                 "ferrowick-run: --task is given both before and after the sub-command (see "
                 "ferrowick-run --help)\n");
    return 2;
  }
  if (options.every_task && (before.task || after->task)) {
    std::fprintf(stderr,
                 "ferrowick-run: --every-task and --task exclude each other (see ferrowick-run "
                 "--help)\n");
    return 2;
  }
  options.task = after->task ? after->task : before.task;
  if (before.directory && after->directory) {
    std::fprintf(stderr,
                 "ferrowick-run: --dir is given both before and after the sub-command (see "
                 "ferrowick-run --help)\n");
    return 2;
  }
  // At most one side is set by now; with neither, the run uses the current directory.
  options.directory = after->directory.value_or(before.directory.value_or("."));
  // Unlike --dir and --task, these flags may stand on both sides at once, and either one is
  // enough.
  options.quiet = before.quiet || after->quiet;
  options.no_wait = before.no_wait || after->no_wait;
  if (options.command == Command::kPost || options.command == Command::kAll) {
    // Switches and command must come from the same sub-command: the flags of post never appear in
    // the parse order of all, so a mixed pair would leave every box at nullopt.
    const BoxSwitches& switches = post->parsed() ? post_switches : all_switches;
    const CLI::App& command = post->parsed() ? *post : *all;
    for (std::size_t i = 0; i < kRuleCount; ++i) {
      if (switches[i].on != nullptr) options.rules.boxes[i] = SwitchValue(command, switches[i]);
    }
  }
  return options;
}

}  // namespace ferrowick::cli
