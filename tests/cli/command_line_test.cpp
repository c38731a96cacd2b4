// ferrowick-run's command line as a user meets it: the help pages name what
// docs/scheduling.md documents and nothing it leaves out, and the options
// every sub-command has stand before or after the sub-command's name.
#include <gtest/gtest.h>
#include <sys/file.h>

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <map>
#include <set>
#include <sstream>

#include "cli/cli_rig.h"

namespace ferrowick::cli::testing {
namespace {

const std::filesystem::path kSchedulingPage = FERROWICK_SCHEDULING_PAGE;

// One help page: its options (long names, each with whether it takes a
// value) and the sub-commands it lists.
struct HelpPage {
  std::map<std::string, bool> options;
  std::vector<std::string> commands;
};

std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// Reads CLI11's layout: "  -q,--quiet   text" or "  --dir TEXT   text"
// under "Options:", "  scrape   text" under "Subcommands:".
HelpPage ReadHelp(const std::string& page) {
  HelpPage help;
  std::istringstream in(page);
  std::string section;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line[0] != ' ') {
      section = line;
      continue;
    }
    if (!line.starts_with("  ") || line.size() < 3 || line[2] == ' ') continue;
    const std::vector<std::string> words = Words(line);
    if (section == "Subcommands:") {
      help.commands.push_back(words[0]);
    } else if (section == "Options:") {
      // A value's type follows the names after one space (TEXT, INT:…); the
      // description stands two spaces or more away, or on the next line.
      const std::size_t names_end = line.find(' ', 2);
      const bool takes_value = names_end != std::string::npos && names_end + 1 < line.size() &&
                               line[names_end + 1] != ' ';
      std::istringstream names(words[0]);
      for (std::string name; std::getline(names, name, ',');) {
        if (name.starts_with("--")) help.options[name] = takes_value;
      }
    }
  }
  return help;
}

// Where the page runs ferrowick-run in a code block: the options before the
// sub-command, the sub-command (empty when none) and the options after it.
struct Invocation {
  std::string text;
  std::vector<std::string> before;
  std::string command;
  std::vector<std::string> after;
};

bool IsProgram(const std::string& word) {
  return word == "ferrowick-run" || word.ends_with("/ferrowick-run");
}

std::string OptionName(const std::string& word) { return word.substr(0, word.find('=')); }

// The invocations of the page's code blocks, each read with the options the
// help pages say take a value, so that "--dir DIR scrape" finds "scrape".
// Unknown options are kept (the test names them); a word that is not an
// option where a sub-command may stand is taken for the sub-command.
std::vector<Invocation> Invocations(const std::string& page, const HelpPage& top,
                                    const std::map<std::string, HelpPage>& commands) {
  std::vector<Invocation> found;
  std::istringstream in(page);
  bool code = false;
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with("```")) {
      code = !code;
      continue;
    }
    if (!code) continue;
    std::vector<std::string> words;
    for (std::string word : Words(line)) {
      if (word.starts_with("ExecStart=")) word = word.substr(10);
      // A shell command ends at ";", a redirection or a comment.
      if (word.ends_with(";")) {
        words.push_back(word.substr(0, word.size() - 1));
        words.push_back(";");
      } else {
        words.push_back(word);
      }
    }
    for (std::size_t i = 0; i < words.size(); ++i) {
      if (!IsProgram(words[i])) continue;
      Invocation call{.text = line};
      const HelpPage* level = &top;
      for (++i; i < words.size(); ++i) {
        const std::string& word = words[i];
        if (word == ";" || word.starts_with(">") || word == "|" || word.starts_with("#") ||
            word.starts_with("2>")) {
          break;
        }
        if (word.starts_with("--")) {
          const std::string name = OptionName(word);
          (call.command.empty() ? call.before : call.after).push_back(name);
          const auto option = level->options.find(name);
          if (option != level->options.end() && option->second && word.find('=') == word.npos) {
            ++i;
          }
        } else if (call.command.empty()) {
          call.command = word;
          const auto page = commands.find(word);
          if (page == commands.end()) break;
          level = &page->second;
        }
      }
      found.push_back(call);
    }
  }
  return found;
}

// The first word of each `…` span in the page's prose that starts with "--".
std::set<std::string> ProseOptions(const std::string& page) {
  std::set<std::string> names;
  std::istringstream in(page);
  bool code = false;
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with("```")) code = !code;
    if (code) continue;
    for (std::size_t open = line.find('`'); open != std::string::npos;) {
      const std::size_t close = line.find('`', open + 1);
      if (close == std::string::npos) break;
      const std::string span = line.substr(open + 1, close - open - 1);
      if (span.starts_with("--")) names.insert(OptionName(Words(span)[0]));
      open = line.find('`', close + 1);
    }
  }
  return names;
}

// Whether `name` stands in `page` as a word of its own ("--images" is not
// in "--no-images").
bool Mentions(const std::string& page, const std::string& name) {
  auto part_of_name = [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-';
  };
  for (std::size_t at = page.find(name); at != std::string::npos; at = page.find(name, at + 1)) {
    const bool starts = at == 0 || !part_of_name(page[at - 1]);
    const std::size_t end = at + name.size();
    if (starts && (end == page.size() || !part_of_name(page[end]))) return true;
  }
  return false;
}

std::string HelpText(const std::vector<std::string>& args) {
  const ChildResult result = RunProgram(args);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out.find("not yet"), std::string::npos) << result.out;
  return result.out;
}

TEST(CommandLine, HelpNamesWhatTheSchedulingPageDocumentsAndNothingElse) {
  const std::string page = ReadBytes(kSchedulingPage);
  ASSERT_FALSE(page.empty()) << kSchedulingPage;
  const HelpPage top = ReadHelp(HelpText({"--help"}));
  ASSERT_FALSE(top.commands.empty());
  std::map<std::string, HelpPage> commands;
  for (const std::string& command : top.commands) {
    commands[command] = ReadHelp(HelpText({command, "--help"}));
    EXPECT_FALSE(commands[command].options.empty()) << command;
  }

  // Every invocation of the page is one the help pages allow.
  std::set<std::string> documented_commands;
  for (const Invocation& call : Invocations(page, top, commands)) {
    SCOPED_TRACE(call.text);
    for (const std::string& name : call.before) {
      EXPECT_TRUE(top.options.contains(name)) << name << " before the sub-command";
    }
    if (call.command.empty()) continue;
    documented_commands.insert(call.command);
    const auto help = commands.find(call.command);
    ASSERT_NE(help, commands.end()) << "unknown sub-command " << call.command;
    for (const std::string& name : call.after) {
      EXPECT_TRUE(help->second.options.contains(name)) << name << " after " << call.command;
    }
  }
  // Every option the prose names is on some help page.
  std::set<std::string> helped;
  for (const auto& [name, takes_value] : top.options) helped.insert(name);
  for (const auto& [command, help] : commands) {
    for (const auto& [name, takes_value] : help.options) helped.insert(name);
  }
  for (const std::string& name : ProseOptions(page)) {
    EXPECT_TRUE(helped.contains(name)) << name << " is documented but in no help page";
  }
  // And the other way: each sub-command is run somewhere on the page and
  // every option of every help page is named there.
  EXPECT_EQ(documented_commands, std::set<std::string>(top.commands.begin(), top.commands.end()));
  for (const std::string& name : helped) {
    EXPECT_TRUE(Mentions(page, name)) << name << " is in the help but not documented";
  }
}

TEST(CommandLine, CommonOptionsStandBeforeOrAfterTheSubCommand) {
  ScrapeRig rig;
  const std::string dir = rig.run_directory.string();
  const std::vector<std::string> rules = {"--rule-file", rig.rule_file.string(),
                                          "--target",    rig.site.Root() + "/news/list.html",
                                          "--pages",     "2",
                                          "--prefix",    rig.site.Root()};
  const std::string summary = "本次运行：采集 6 篇（失败 0 篇）";
  struct Case {
    std::string name;
    std::vector<std::string> before;  // before "scrape"
    std::vector<std::string> after;   // after it, before the rule options
    bool quiet;
  };
  for (const Case& c : std::vector<Case>{
           {"--dir after", {}, {"--dir", dir}, false},
           {"--dir before", {"--dir", dir}, {}, false},
           {"--dir before, --quiet after", {"--dir", dir}, {"--quiet"}, true},
           {"--quiet before, --dir after", {"--quiet"}, {"--dir", dir}, true},
           {"-q and --dir before", {"-q", "--dir", dir}, {}, true},
           {"--dir= before", {"--dir=" + dir}, {}, false},
       }) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(rig.RunLog());
    std::vector<std::string> args = c.before;
    args.push_back("scrape");
    args.insert(args.end(), c.after.begin(), c.after.end());
    args.insert(args.end(), rules.begin(), rules.end());
    const ChildResult result = RunProgram(args);
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    const std::vector<std::string> messages = Messages(result.out);
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back(), summary);
    EXPECT_EQ(Count(messages, "正在采集内容:"), c.quiet ? 0 : 6) << result.out;
    if (c.quiet) EXPECT_EQ(messages.size(), 1u) << result.out;
    // The run used the run directory given: its run-log file is there.
    EXPECT_TRUE(std::filesystem::exists(rig.RunLog()));
  }

  // post and all take them before their names too: post reads the run
  // directory given there (which holds no scrape of its own).
  const std::filesystem::path empty = rig.dir.path() / "empty";
  std::filesystem::create_directory(empty);
  const ChildResult post = RunProgram(
      {"--dir", empty.string(), "post", "--site", "http://127.0.0.1:1", "--account", "admin"});
  EXPECT_EQ(post.status, 2);
  EXPECT_NE(post.err.find("no scrape is on record in " + empty.string()), std::string::npos)
      << post.err;

  // --no-wait on either side, with the run directory locked.
  const int fd = ::open((rig.run_directory / ".ferrowick-run.lock").c_str(),
                        O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_EX), 0);
  const int list_requests = rig.site.ListRequests();
  for (const std::vector<std::string>& order : std::vector<std::vector<std::string>>{
           {"--no-wait", "--dir", dir, "scrape"},
           {"--dir", dir, "scrape", "--no-wait"},
           {"scrape", "--no-wait", "--dir", dir},
           {"--no-wait", "all", "--dir", dir, "--site", "http://127.0.0.1:1", "--account", "admin"},
       }) {
    SCOPED_TRACE(order[0] + " " + order[1] + " " + order[2]);
    std::vector<std::string> args = order;
    args.insert(args.end(), rules.begin(), rules.end());
    ChildOptions options;
    options.set_env = {"FERROWICK_PASSWORD=unused"};
    const ChildResult result = RunProgram(args, options);
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find("is in use by another ferrowick-run"), std::string::npos)
        << result.err;
  }
  ::close(fd);
  EXPECT_EQ(rig.site.ListRequests(), list_requests);

  // The run directory once only.
  const ChildResult twice = RunProgram({"--dir", dir, "scrape", "--dir", dir});
  EXPECT_EQ(twice.status, 2);
  EXPECT_NE(twice.err.find("--dir is given both before and after the sub-command"),
            std::string::npos)
      << twice.err;
}

}  // namespace
}  // namespace ferrowick::cli::testing
