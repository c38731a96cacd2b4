// ferrowick-run's rule options, one loop over the rules table: each option
// given on the command line replaces that one rule of the saved set for the
// run (and shows in the console window the posting reads its boxes from),
// and the help pages say what each option does without naming the window's
// controls.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "account/rule_file.h"
#include "account/rule_form.h"
#include "cli/cli_rig.h"
#include "cli/command_line.h"
#include "cli/console_window.h"
#include "cli/run_fields.h"
#include "scrape/rule_table.h"
#include "text/codecs.h"

namespace ferrowick::cli::testing {
namespace {

using scrape::Rules;
using text::Utf8ToText;

// A saved rule set unlike the defaults in every rule.
Rules SavedRules() {
  // The selector, removal and image-attribute fields keep the defaults of Rules. The case that
  // uses those options sets them on the expected copy.
  Rules rules;
  rules.target = "http://saved.test/list.html";
  rules.page_count = "2";
  rules.link_prefix = "http://saved.test";
  rules.content_before = "<main>";
  rules.content_after = "</main>";
  rules.image_path = "<img src=\"/i";
  rules.image_replacement = "<img src=\"http://saved.test/i";
  rules.title_before = "<h2>";
  rules.title_after = "</h2>";
  rules.thread_count = "3";
  // The two history boxes differ, so a plain all shows in the first (false to true) and all
  // --again shows in the second (true to false).
  rules.new_articles_only = false;
  rules.skip_posted = true;
  rules.drafts = true;
  rules.upload_images = false;
  rules.link_rule = "<a href=\"([^\"]+)\">";
  return rules;
}

// Builds an argv with the program name in front, as main would get it. The pointers refer to the
// strings in args, so the insertion must come before they are taken and args must not change
// afterwards. Callers check that the result holds RunOptions before std::get, which throws on the
// other alternative.
std::variant<RunOptions, int> Parse(std::vector<std::string> args) {
  args.insert(args.begin(), "ferrowick-run");
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  return ParseCommandLine(static_cast<int>(argv.size()), argv.data());
}

// Each case describes only its difference from the saved set, and whole Rules objects are
// compared, so an option that also disturbs another rule fails. The cases share one directory,
// which works because each one ends by checking that the saved set is unchanged.
TEST(RuleOptions, EachOptionReplacesItsRuleForTheRun) {
  TempDir dir;
  const std::string run = dir.path().string();
  ASSERT_TRUE(account::WriteRules(dir.path(), SavedRules(), std::nullopt));
  const std::filesystem::path rule_file = dir.path() / "rule.txt";
  // The text differs from the saved link rule and has no newline at its end, so the expected rule
  // is exactly the file's content.
  std::ofstream(rule_file, std::ios::binary) << "<li><a href=\"([^\"]+)\"";

  struct Case {
    std::vector<std::string> args;
    std::function<void(Rules&)> change;  // what the options change of the saved rules
  };
  const Case cases[] = {
      {{"scrape"}, [](Rules&) {}},
      {{"scrape", "--target", "http://other.test/a.html"},
       [](Rules& r) { r.target = "http://other.test/a.html"; }},
      {{"scrape", "--pages", "9", "--threads", "12"},
       [](Rules& r) {
         // Page and thread counts are kept as text in the rules, so the expected values are
         // strings too.
         r.page_count = "9";
         r.thread_count = "12";
       }},
      {{"scrape", "--prefix", "http://other.test"},
       [](Rules& r) { r.link_prefix = "http://other.test"; }},
      {{"scrape", "--title-before", "<h1>标题", "--title-after", "</h1>"},
       [](Rules& r) {
         // The argument arrives as UTF-8 while the rules hold converted text, so the expected
         // title goes through Utf8ToText. The plain ASCII values are assigned directly.
         r.title_before = Utf8ToText("<h1>标题");
         r.title_after = "</h1>";
       }},
      {{"scrape", "--content-before", "<article>", "--content-after", ""},
       [](Rules& r) {
         r.content_before = "<article>";
         // An empty value counts as given: it must replace the saved "</main>" and not fall back
         // to it.
         r.content_after = "";
       }},
      {{"scrape", "--image-path", "/up", "--image-replacement", "http://cdn.test/up"},
       [](Rules& r) {
         r.image_path = "/up";
         r.image_replacement = "http://cdn.test/up";
       }},
      {{"scrape", "--rule-file", rule_file.string()},
       [](Rules& r) { r.link_rule = "<li><a href=\"([^\"]+)\""; }},
      // A title or content selector also takes its part by selector.
      {{"scrape", "--title-selector", "h1.t", "--content-selector", "//div[@id='c']"},
       [](Rules& r) {
         r.title_selector = "h1.t";
         r.content_selector = "//div[@id='c']";
         r.title_by = Utf8ToText("选择器");
         r.content_by = Utf8ToText("选择器");
       }},
      {{"scrape", "--link-selector", "ul a", "--remove", "script, .ad", "--image-attributes",
        "data-src,data-original"},
       [](Rules& r) {
         r.link_selector = "ul a";
         r.remove_selector = "script, .ad";
         r.image_attributes = "data-src,data-original";
       }},
      // all ticks both history boxes unless --again; the boxes' switches, the
      // last one given winning.
      {{"all"},
       [](Rules& r) {
         r.new_articles_only = true;
         r.skip_posted = true;
       }},
      {{"all", "--again", "--no-draft", "--images"},
       [](Rules& r) {
         r.new_articles_only = false;
         r.skip_posted = false;
         r.drafts = false;
         r.upload_images = true;
       }},
      {{"all", "--draft", "--no-draft", "--no-images", "--images", "--threads", "1"},
       [](Rules& r) {
         r.new_articles_only = true;
         r.skip_posted = true;
         // The saved set has drafts on and image upload off, so the last switch of each pair,
         // --no-draft and --images, visibly turns both around.
         r.drafts = false;
         r.upload_images = true;
         r.thread_count = "1";
       }},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    // Index 0 is the command, and the directory option goes right after it: {"scrape", "--pages",
    // "9"} becomes {"scrape", "--dir", run, "--pages", "9"}.
    args.insert(args.begin() + 1, {"--dir", run});
    SCOPED_TRACE(::testing::PrintToString(args));
    auto parsed = Parse(args);
    ASSERT_TRUE(std::holds_alternative<RunOptions>(parsed));
    Rules want = SavedRules();
    c.change(want);

    // A new window for each case keeps boxes set by one case from reaching the next.
    ConsoleWindow window;
    Rules rules;
    // PrepareRules reports a problem as text, and an empty string means success. It fills both the
    // rules and the window, which are checked separately below.
    ASSERT_EQ(PrepareRules(window, std::get<RunOptions>(parsed), &rules), "");
    EXPECT_EQ(rules, want);
    // The window shows them (the link rule has no control).
    EXPECT_EQ(account::ReadRulesFrom(window, rules.link_rule), want);
    // The saved set is left as it was.
    EXPECT_EQ(account::ReadRules(dir.path()), SavedRules());
  }
}

// Parsing accepts these command lines; it is PrepareRules that refuses them, naming the option and
// the place. Positions count from 1 and may lie just past the end: "div >" has 5 characters and
// fails at 6, "a[href" has 6 and fails at 7.
TEST(RuleOptions, ASelectorThatDoesNotCompileIsRefusedBeforeTheRun) {
  TempDir dir;
  const std::string run = dir.path().string();
  ASSERT_TRUE(account::WriteRules(dir.path(), SavedRules(), std::nullopt));
  const struct {
    std::vector<std::string> args;
    std::string problem;
  } cases[] = {
      {{"scrape", "--dir", run, "--content-selector", "div >"},
       "the selector of --content-selector does not compile: 第 6 "
       "个字符处有误：组合符后缺少选择器"},
      {{"scrape", "--dir", run, "--remove", "a[href"},
       "the selector of --remove does not compile: 第 7 个字符处有误：缺少 ]"},
  };
  for (const auto& c : cases) {
    auto parsed = Parse(c.args);
    ASSERT_TRUE(std::holds_alternative<RunOptions>(parsed));
    ConsoleWindow window;
    Rules rules;
    EXPECT_EQ(PrepareRules(window, std::get<RunOptions>(parsed), &rules), c.problem);
  }
  // A link selector stands in for the link rule.
  Rules no_rule = SavedRules();
  // With the saved link rule empty, the selector is the run's only way to find links, so the empty
  // problem text below shows that it is enough.
  no_rule.link_rule.clear();
  ASSERT_TRUE(account::WriteRules(dir.path(), no_rule, std::nullopt));
  auto parsed = Parse({"scrape", "--dir", run, "--link-selector", "ul a"});
  ASSERT_TRUE(std::holds_alternative<RunOptions>(parsed));
  ConsoleWindow window;
  Rules rules;
  EXPECT_EQ(PrepareRules(window, std::get<RunOptions>(parsed), &rules), "");
}

// The post command loads its rules through LoadSavedRules, and the result is read back from the
// window, which is where the posting takes its boxes from.
TEST(RuleOptions, PostTakesTheSavedBoxesWithItsSwitchesOverThem) {
  TempDir dir;
  ASSERT_TRUE(account::WriteRules(dir.path(), SavedRules(), std::nullopt));
  const struct {
    std::vector<std::string> switches;
    // The values expected after the switches. With no switch they are the saved ones, drafts on
    // and images off.
    bool drafts, images;
  } cases[] = {
      {{}, true, false},
      {{"--no-draft"}, false, false},
      {{"--images", "--draft"}, true, true},
      {{"--images", "--no-images"}, true, false},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"post", "--dir", dir.path().string()};
    args.insert(args.end(), c.switches.begin(), c.switches.end());
    SCOPED_TRACE(::testing::PrintToString(args));
    auto parsed = Parse(args);
    ASSERT_TRUE(std::holds_alternative<RunOptions>(parsed));
    ConsoleWindow window;
    Rules loaded;
    EXPECT_EQ(LoadSavedRules(window, std::get<RunOptions>(parsed), &loaded), "");
    Rules want = SavedRules();
    want.drafts = c.drafts;
    want.upload_images = c.images;
    EXPECT_EQ(account::ReadRulesFrom(window, want.link_rule), want);
  }
}

TEST(RuleOptions, HelpSaysWhatEachOptionDoesAndNamesNoControl) {
  // The first entry is the program's general help; the others are the help pages of the three
  // commands.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--help"}, {"scrape", "--help"}, {"post", "--help"}, {"all", "--help"}}) {
    SCOPED_TRACE(args.front() + " " + args.back());
    const ChildResult result = RunProgram(args);
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out.find("编辑框_"), std::string::npos) << result.out;
    EXPECT_EQ(result.out.find("选择框_"), std::string::npos) << result.out;
    // The general help is checked only for control names, because the options below belong to the
    // single commands.
    if (args.size() == 1) continue;
    // A rule belongs to scraping or to posting. The all command does both, so its page must list
    // the options of both kinds.
    const scrape::RuleOption use =
        args.front() == "post" ? scrape::RuleOption::kPost : scrape::RuleOption::kScrape;
    for (const scrape::RuleField& rule : scrape::kRuleTable) {
      // Rules marked kNone have no option, so there is no flag to look for.
      if (rule.option == scrape::RuleOption::kNone) continue;
      const bool listed = rule.option == use || args.front() == "all";
      const std::string name = "--" + std::string(rule.flag);
      // The comparison works both ways: an option of the other command must be absent from the
      // page. The space after the name keeps a flag from matching a longer one that begins the
      // same way.
      EXPECT_EQ(result.out.find(name + " ") != std::string::npos, listed) << name;
      // CLI11 may wrap a long text, so its first words stand for it.
      const std::string start(rule.help.substr(0, rule.help.find(' ', 20)));
      // The searched text ends before the first space at or after index 20, so it stops at a whole
      // word. A help text without such a space is searched in full.
      if (listed) {
        EXPECT_NE(result.out.find(start), std::string::npos) << start;
      }
    }
  }
}

}  // namespace
}  // namespace ferrowick::cli::testing
