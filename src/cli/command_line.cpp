#include "cli/command_line.h"

#include <CLI/CLI.hpp>

#include <climits>
#include <cstdio>

namespace ferrowick::cli {
namespace {

// The options every sub-command has, as given at one level of the command
// line: before the sub-command's name (the program's own options) or after it.
struct CommonOptions {
  std::optional<std::filesystem::path> directory;
  bool quiet = false;
  bool no_wait = false;
};

void AddCommonOptions(CLI::App& command, CommonOptions& common) {
  command.add_option("--dir", common.directory,
                     "run directory: its user.ini, rules, history and run log (default: .)");
  command.add_flag("-q,--quiet", common.quiet, "print only failures and the summary");
  command.add_flag("--no-wait", common.no_wait,
                   "fail at once (status 2) when another run holds the run directory");
}

// A box of the window as two flags, --NAME and --no-NAME; the last one given
// wins, and neither keeps the value the window saved.
struct Switch {
  CLI::Option* on = nullptr;
  CLI::Option* off = nullptr;
};

Switch AddSwitch(CLI::App& command, const std::string& name, const std::string& on_text,
                 const std::string& off_text) {
  return {command.add_flag("--" + name, on_text)->disable_flag_override(),
          command.add_flag("--no-" + name, off_text)->disable_flag_override()};
}

std::optional<bool> SwitchValue(const CLI::App& command, const Switch& box) {
  std::optional<bool> value;
  for (const CLI::Option* option : command.parse_order()) {
    if (option == box.on) value = true;
    if (option == box.off) value = false;
  }
  return value;
}

// The switches of the posting's option boxes.
struct PostSwitches {
  Switch drafts;
  Switch images;
};

void AddRuleOptions(CLI::App& command, RunOptions& options) {
  RuleOverrides& rules = options.rules;
  command.add_option("--target", rules.target, "list page address (编辑框_采集目标)");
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

PostSwitches AddPostOptions(CLI::App& command, RunOptions& options) {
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
  return {.drafts = AddSwitch(command, "draft", "post as drafts (存为草稿; default: the saved one)",
                              "publish, not as drafts (default: the saved 存为草稿)"),
          .images = AddSwitch(command, "images",
                              "emlog pro: upload the articles' http images to the blog first "
                              "(图片上传到博客; default: the saved one)",
                              "post the images' addresses as they are (default: the saved "
                              "图片上传到博客)")};
}

}  // namespace

std::variant<RunOptions, int> ParseCommandLine(int argc, char** argv) {
  RunOptions options;
  CLI::App app{"ferrowick-run: scrape articles by the saved rules and post them to the blog, "
               "without a window"};
  app.name("ferrowick-run");
  app.require_subcommand(1);
  app.footer(
      "--dir, --quiet and --no-wait stand before or after the sub-command; "
      "ferrowick-run SUBCOMMAND --help lists the sub-command's options.");
  // --dir, --quiet and --no-wait are the program's own and each sub-command's,
  // so that they may stand on either side of the sub-command's name.
  CommonOptions before;
  AddCommonOptions(app, before);
  CLI::App* scrape = app.add_subcommand("scrape", "scrape with the saved rules; writes 运行日志.txt");
  CLI::App* post =
      app.add_subcommand("post", "log in and post the rows of the run directory's last scrape");
  CLI::App* all = app.add_subcommand("all", "scrape, then post the new articles");
  CommonOptions after_scrape;
  CommonOptions after_post;
  CommonOptions after_all;
  AddCommonOptions(*scrape, after_scrape);
  AddCommonOptions(*post, after_post);
  AddCommonOptions(*all, after_all);
  AddRuleOptions(*scrape, options);
  AddRuleOptions(*all, options);
  const PostSwitches post_switches = AddPostOptions(*post, options);
  const PostSwitches all_switches = AddPostOptions(*all, options);
  all->add_flag("--again", options.again,
                "fetch and post every article, also those fetched or posted before");
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    // --help (of the program or of one sub-command) prints its page.
    if (error.get_exit_code() == 0) return app.exit(error);
    std::fprintf(stderr, "ferrowick-run: %s (see ferrowick-run --help)\n", error.what());
    return 2;
  }
  const CommonOptions* after = &after_scrape;
  if (scrape->parsed()) options.command = Command::kScrape;
  if (post->parsed()) {
    options.command = Command::kPost;
    after = &after_post;
  }
  if (all->parsed()) {
    options.command = Command::kAll;
    after = &after_all;
  }
  if (before.directory && after->directory) {
    std::fprintf(stderr,
                 "ferrowick-run: --dir is given both before and after the sub-command (see "
                 "ferrowick-run --help)\n");
    return 2;
  }
  options.directory = after->directory.value_or(before.directory.value_or("."));
  options.quiet = before.quiet || after->quiet;
  options.no_wait = before.no_wait || after->no_wait;
  if (options.command != Command::kScrape) {
    const PostSwitches& switches = post->parsed() ? post_switches : all_switches;
    const CLI::App& command = post->parsed() ? *post : *all;
    options.drafts = SwitchValue(command, switches.drafts);
    options.upload_images = SwitchValue(command, switches.images);
  }
  return options;
}

}  // namespace ferrowick::cli
