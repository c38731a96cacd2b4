// ferrowick-run with several tasks in one run directory: each task scrapes its
// own site and posts to its own blog and category, the history skips per task,
// --every-task runs them all with the worst status, rule files carry one
// task's rules to another run directory, and an older user.ini is one task.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "account/account_file.h"
#include "account/profile_file.h"
#include "account/rule_file.h"
#include "account/task_file.h"
#include "cli/cli_rig.h"
#include "demo-blog/demo_blog.h"
#include "publish/publish_rig.h"
#include "support/closed_port.h"

namespace ferrowick::cli::testing {
namespace {

using publish::testing::kPassword;
using text::Text;
using text::Utf8ToText;

// The second task's name in UTF-8, as the command line, the printed lines and the run-log file's
// name carry it. The account functions take it converted by Utf8ToText.
const std::string kSecond = "科技新闻";

// Runs that post get the password through the child's environment; no command line in these tests
// carries it.
ChildOptions WithPassword() {
  ChildOptions options;
  options.set_env = {std::string("FERROWICK_PASSWORD=") + kPassword};
  return options;
}

// The rules that scrape `rig`'s sample site: its two list pages, its link rule.
scrape::Rules SiteRules(const ScrapeRig& rig) {
  // Number fields are text, as in the window's edit boxes. link_rule takes the rule file's bytes,
  // not its path, and a field not set here keeps its default.
  scrape::Rules rules;
  rules.target = rig.site.Root() + "/news/list.html";
  rules.page_count = "2";
  rules.link_prefix = rig.site.Root();
  rules.thread_count = "4";
  rules.link_rule = ReadBytes(rig.rule_file);
  return rules;
}

// The first task's blog as a login in the window saves it.
void SaveFirstBlog(const std::filesystem::path& run_directory, const demo_blog::DemoBlog& blog) {
  // The site is what follows "====" in this value. A failing ASSERT_ leaves only this helper, so
  // the caller goes on with no blog saved and the failure recorded.
  ASSERT_TRUE(account::WriteProfileString(run_directory / "user.ini", Utf8ToText("账号"),
                                          Utf8ToText("密码"),
                                          "admin----====" + blog.SiteAddress()));
}

// A second task over `rules`, posting to `blog` in `category`.
void MakeSecondTask(const std::filesystem::path& run_directory, const scrape::Rules& rules,
                    const demo_blog::DemoBlog& blog, const std::string& category) {
  const Text name = Utf8ToText(kSecond);
  // An empty answer means the name can be used. It is asked before MakeTask, while the name is
  // still new, and the rules and the blog are written once the task exists.
  ASSERT_EQ(account::CheckNewTaskName(run_directory, name), "");
  ASSERT_TRUE(account::MakeTask(run_directory, name, std::nullopt));
  ASSERT_TRUE(account::WriteTaskRules(run_directory, name, rules, Text(category)));
  ASSERT_TRUE(account::WriteTaskBlog(
      run_directory, name,
      {.kind = ui::BlogKind::kEmlog6, .site = blog.SiteAddress(), .account = "admin"}));
}

// The messages of the lines of `out` that start with `prefix`, the prefix cut.
std::vector<std::string> TaskMessages(const std::string& out, const std::string& prefix) {
  // The prefix is cut before Messages sees the lines, so it reads them as it reads a run of a
  // single task: "[默认任务] x" becomes "x". Lines with another prefix, or none, are dropped, which
  // lets a caller find strays by counting.
  std::string lines;
  std::size_t start = 0;
  for (std::size_t end; (end = out.find('\n', start)) != std::string::npos; start = end + 1) {
    const std::string line = out.substr(start, end - start);
    if (line.starts_with(prefix)) lines += line.substr(prefix.size()) + "\n";
  }
  return Messages(lines);
}

// One string per JSON row, made of url, title and content, for comparing two runs; the id is left
// out. A line that is not JSON makes parse throw, so `out` must hold rows alone, as it does with
// "--json -".
std::vector<std::string> JsonTitles(const std::string& out) {
  std::vector<std::string> titles;
  std::size_t start = 0;
  for (std::size_t end; (end = out.find('\n', start)) != std::string::npos; start = end + 1) {
    const nlohmann::json row = nlohmann::json::parse(out.substr(start, end - start));
    titles.push_back(row.at("url").get<std::string>() + " " + row.at("title").get<std::string>() +
                     " " + row.at("content").get<std::string>());
  }
  return titles;
}

// Two tasks in one run directory, the first rig's. The default task has the first site, first_blog
// and category 2; kSecond has the second site, second_blog and category 3. The second rig lends
// only its site and link rule, and its own run directory stays unused.
struct TwoTasks {
  TwoTasks() {
    // The constructor uses EXPECT_ because a fatal ASSERT_ returns a value-less result, which a
    // constructor does not allow. Both blogs are started before their addresses are saved below.
    EXPECT_GT(first_blog.Start(0), 0);
    EXPECT_GT(second_blog.Start(0), 0);
    dir = first.run_directory;
    EXPECT_TRUE(account::WriteRules(dir, SiteRules(first), Text("2")));
    SaveFirstBlog(dir, first_blog);
    MakeSecondTask(dir, SiteRules(second), second_blog, "3");
  }
  ScrapeRig first;
  // A lambda called on the spot changes two of the default options inside a member initializer.
  // Four articles against the first site's six let the counts tell which site a run scraped.
  ScrapeRig second{[] {
    sample_site::SiteOptions options = ScrapeRig::DefaultSite();
    options.list_pages = 1;
    options.articles_per_page = 4;
    return options;
  }()};
  demo_blog::DemoBlog first_blog{publish::testing::BlogRig::DefaultOptions()};
  demo_blog::DemoBlog second_blog{publish::testing::BlogRig::DefaultOptions()};
  std::filesystem::path dir;
};

TEST(Tasks, EachTaskScrapesItsSiteAndPostsToItsBlogAndCategory) {
  TwoTasks rig;
  const ChildResult listed = RunProgram({"tasks", "--dir", rig.dir.string()});
  ASSERT_EQ(listed.status, 0) << listed.err;
  EXPECT_EQ(listed.out, "默认任务\n" + kSecond + "\n");

  // The second task's rules read one list page of four articles.
  scrape::Rules second_rules = SiteRules(rig.second);
  // SiteRules asks for two list pages, but this site has one.
  second_rules.page_count = "1";
  ASSERT_TRUE(account::WriteTaskRules(rig.dir, Utf8ToText(kSecond), second_rules, Text("3")));

  // Without --task the run takes the default task, 默认任务.
  const ChildResult first = RunProgram({"all", "--dir", rig.dir.string()}, WithPassword());
  ASSERT_EQ(first.status, 0) << first.err << first.out;
  EXPECT_EQ(Messages(first.out).back(), "本次运行：采集 6 篇（失败 0 篇），发布 6 篇（失败 0 篇）");
  const ChildResult second =
      RunProgram({"all", "--task", kSecond, "--dir", rig.dir.string()}, WithPassword());
  ASSERT_EQ(second.status, 0) << second.err << second.out;
  EXPECT_EQ(Messages(second.out).back(),
            "本次运行：采集 4 篇（失败 0 篇），发布 4 篇（失败 0 篇）");

  const std::vector<demo_blog::Post> first_posts = rig.first_blog.Posts();
  const std::vector<demo_blog::Post> second_posts = rig.second_blog.Posts();
  ASSERT_EQ(first_posts.size(), 6u);
  ASSERT_EQ(second_posts.size(), 4u);
  // The blog's sort number is the category saved with the task: "2" and "3" in TwoTasks.
  for (const demo_blog::Post& post : first_posts) EXPECT_EQ(post.sort, 2);
  for (const demo_blog::Post& post : second_posts) EXPECT_EQ(post.sort, 3);
  // Each task's run-log file.
  EXPECT_NE(ReadBytes(rig.dir / "运行日志.txt").find(Utf8ToText("所有文章发布完成~！")),
            std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(rig.dir / ("运行日志_" + kSecond + ".txt")));

  // `post --task` posts that task's last scrape again, to its own blog.
  const ChildResult again =
      RunProgram({"post", "--dir", rig.dir.string(), "--task", kSecond}, WithPassword());
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(Count(Messages(again.out), "正在发布："), 4) << again.out;
  // Four saves from `all` and four from `post` make 8. The first blog stays at 6, so nothing went
  // to the wrong one.
  EXPECT_EQ(rig.second_blog.SaveRequests().size(), 8u);
  EXPECT_EQ(rig.first_blog.SaveRequests().size(), 6u);

  const ChildResult unknown =
      RunProgram({"scrape", "--dir", rig.dir.string(), "--task", "无此任务"});
  EXPECT_EQ(unknown.status, 2);
  EXPECT_NE(unknown.err.find("no task is named 无此任务"), std::string::npos) << unknown.err;
}

TEST(Tasks, TheHistorySkipsPerTask) {
  // Both tasks scrape the same site: what the first fetched and posted is new
  // to the second.
  TwoTasks rig;
  // Only the second task's rules change: it now reads the first site but still posts to
  // second_blog.
  ASSERT_TRUE(
      account::WriteTaskRules(rig.dir, Utf8ToText(kSecond), SiteRules(rig.first), Text("3")));
  const auto run = [&](const std::string& task) {
    return RunProgram({"all", "--dir", rig.dir.string(), "--task", task}, WithPassword());
  };
  ChildResult result = run("默认任务");
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(Messages(result.out).back(),
            "本次运行：采集 6 篇（失败 0 篇），发布 6 篇（失败 0 篇）");
  result = run(kSecond);
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(Messages(result.out).back(),
            "本次运行：采集 6 篇（失败 0 篇），发布 6 篇（失败 0 篇）");
  // The same task a second time: its own history now knows all six links, so each is skipped, the
  // status stays 0 and the blog still holds six posts.
  result = run(kSecond);
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(Count(Messages(result.out), "已采集，跳过："), 6) << result.out;
  EXPECT_EQ(rig.first_blog.Posts().size(), 6u);
  EXPECT_EQ(rig.second_blog.Posts().size(), 6u);
}

TEST(Tasks, EveryTaskRunsEachWithItsPrefixAndTheWorstStatus) {
  TwoTasks rig;
  scrape::Rules broken = SiteRules(rig.second);
  // Nothing listens on this port, so both list pages of the second task fail while the first task
  // runs normally.
  broken.target =
      "http://127.0.0.1:" + std::to_string(ferrowick::testing::ClosedPort()) + "/news/list.html";
  ASSERT_TRUE(account::WriteTaskRules(rig.dir, Utf8ToText(kSecond), broken, Text("3")));

  const ChildResult result =
      RunProgram({"all", "--every-task", "--dir", rig.dir.string()}, WithPassword());
  // The first task alone would end with 0 and the second with 1; the run reports the worse of
  // them.
  EXPECT_EQ(result.status, 1) << result.err << result.out;
  const std::vector<std::string> first = TaskMessages(result.out, "[默认任务] ");
  const std::vector<std::string> second = TaskMessages(result.out, "[" + kSecond + "] ");
  ASSERT_FALSE(first.empty());
  ASSERT_FALSE(second.empty());
  EXPECT_EQ(first.back(), "本次运行：采集 6 篇（失败 0 篇），发布 6 篇（失败 0 篇）");
  EXPECT_EQ(Count(first, "正在发布："), 6);
  EXPECT_NE(second.back().find("列表页失败 2 页"), std::string::npos) << second.back();
  EXPECT_EQ(rig.first_blog.Posts().size(), 6u);
  EXPECT_TRUE(rig.second_blog.Posts().empty());
  // Every line belongs to one task.
  std::size_t lines = 0;
  for (char c : result.out) lines += c == '\n' ? 1 : 0;
  // A line without either prefix, or two lines run together, would break this sum: 10 printed
  // lines with 6 and 3 matched give 9.
  EXPECT_EQ(lines, first.size() + second.size());
  // One run-log file each, holding its own task's lines.
  const std::string first_log = ReadBytes(rig.dir / "运行日志.txt");
  const std::string second_log = ReadBytes(rig.dir / ("运行日志_" + kSecond + ".txt"));
  EXPECT_FALSE(first_log.empty());
  EXPECT_FALSE(second_log.empty());
  EXPECT_NE(first_log, second_log);

  // One named task and every task at once contradict each other, so the run is refused with status
  // 2, as for an unknown task.
  const ChildResult both =
      RunProgram({"scrape", "--every-task", "--task", kSecond, "--dir", rig.dir.string()});
  EXPECT_EQ(both.status, 2);
}

TEST(Tasks, ExportImportOnAFreshRunDirectoryScrapesTheSameRows) {
  ScrapeRig rig;
  scrape::Rules rules = SiteRules(rig);
  rules.title_after = "</h1>";
  ASSERT_TRUE(account::WriteRules(rig.run_directory, rules, std::nullopt));
  const std::filesystem::path shared = rig.dir.path() / "shared.rules";
  const ChildResult exported =
      RunProgram({"rules", "export", "--dir", rig.run_directory.string(), shared.string()});
  ASSERT_EQ(exported.status, 0) << exported.err;
  const std::string file = ReadBytes(shared);
  // The first line names the format and its version. Rules follow as "name = value" in UTF-8,
  // unlike user.ini, so the searches below need no conversion.
  EXPECT_TRUE(file.starts_with("ferrowick-rules 1\n")) << file;
  EXPECT_NE(file.find("编辑框_采集目标 = " + rig.site.Root() + "/news/list.html\n"),
            std::string::npos);
  // The key that holds the account in user.ini must not travel with the rules.
  EXPECT_EQ(file.find("密码"), std::string::npos);

  const std::filesystem::path fresh = rig.dir.path() / "fresh";
  std::filesystem::create_directory(fresh);
  const ChildResult imported =
      RunProgram({"rules", "import", "--task", "共享", "--dir", fresh.string(), shared.string()});
  ASSERT_EQ(imported.status, 0) << imported.err;
  // Every key of a file exported by the same program is known, so the import has nothing to name
  // as skipped.
  EXPECT_EQ(imported.out.find("导入时跳过"), std::string::npos) << imported.out;
  const ChildResult listed = RunProgram({"tasks", "--dir", fresh.string()});
  EXPECT_EQ(listed.out, "默认任务\n共享\n");

  // Each run directory has its own history, so the copy fetches all six articles again instead of
  // skipping them.
  const ChildResult original =
      RunProgram({"scrape", "--dir", rig.run_directory.string(), "--json", "-"});
  const ChildResult copy =
      RunProgram({"scrape", "--dir", fresh.string(), "--task", "共享", "--json", "-"});
  ASSERT_EQ(original.status, 0) << original.err;
  ASSERT_EQ(copy.status, 0) << copy.err;
  const std::vector<std::string> rows = JsonTitles(original.out);
  // Checked first, since two empty lists would also be equal.
  EXPECT_EQ(rows.size(), 6u);
  EXPECT_EQ(JsonTitles(copy.out), rows);
  EXPECT_TRUE(std::filesystem::exists(fresh / "运行日志_共享.txt"));
}

TEST(Tasks, ImportOfAnotherVersionKeepsWhatItKnowsAndNamesTheRest) {
  ScrapeRig rig;
  const std::filesystem::path shared = rig.dir.path() / "newer.rules";
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // child reads it.
  std::ofstream(shared, std::ios::binary) << "ferrowick-rules 7\n"
                                             "编辑框_页数 = 4\n"
                                             "编辑框_未来规则 = 1\n"
                                             "选择框_存为草稿 = 1\n"
                                             "编辑框_标题前 = %20<h2>\n";
  const ChildResult imported =
      RunProgram({"rules", "import", "--dir", rig.run_directory.string(), shared.string()});
  ASSERT_EQ(imported.status, 0) << imported.err;
  // The foreign version and the unknown key are listed together, and the import still ends with
  // status 0. The line end right after them shows that no known key was skipped.
  EXPECT_NE(imported.out.find("导入时跳过：version 7、编辑框_未来规则\n"), std::string::npos)
      << imported.out;
  const scrape::Rules read = account::ReadRules(rig.run_directory);
  EXPECT_EQ(read.page_count, "4");
  EXPECT_TRUE(read.drafts);
  // %20 in the file stands for the leading space, which comes back as part of the marker.
  EXPECT_EQ(read.title_before, " <h2>");
  // A rule the file does not mention reads as its default.
  EXPECT_EQ(read.target, scrape::Rules().target);
}

TEST(Tasks, AnOlderUserIniIsOneTaskWithItsRulesUnchanged) {
  ScrapeRig rig;
  // As an older program wrote it: the rules, the category and the account.
  const std::string old_file =
      "[账号]\r\n密码=admin----====http://127.0.0.1:9/\r\n[规则]\r\n编辑框_采集目标=" +
      rig.site.Root() + "/news/list.html\r\n编辑框_页数=2\r\n编辑框_补齐链接=" + rig.site.Root() +
      "\r\n组合框1=5\r\n";
  // The converted bytes are written in binary mode to keep the \r\n line ends, and kept for the
  // comparison at the end.
  const std::string gb = Utf8ToText(old_file);
  std::ofstream(rig.run_directory / "user.ini", std::ios::binary) << gb;
  const ChildResult listed = RunProgram({"tasks", "--dir", rig.run_directory.string()});
  ASSERT_EQ(listed.status, 0);
  EXPECT_EQ(listed.out, "默认任务\n");
  // The file lists no tasks, yet its rules, category and account read back as those of 默认任务.
  const account::Task task = account::ReadTask(rig.run_directory, Utf8ToText("默认任务"));
  EXPECT_EQ(task.rules, account::ReadRules(rig.run_directory));
  EXPECT_EQ(task.rules.target, rig.site.Root() + "/news/list.html");
  EXPECT_EQ(task.category, Text("5"));
  EXPECT_EQ(task.blog.site, "http://127.0.0.1:9/");

  // The old file holds no link rule, so the option supplies it for this run only.
  const ChildResult scraped = RunProgram(
      {"scrape", "--dir", rig.run_directory.string(), "--rule-file", rig.rule_file.string()});
  ASSERT_EQ(scraped.status, 0) << scraped.err;
  EXPECT_EQ(Messages(scraped.out).back(), "本次运行：采集 6 篇（失败 0 篇）");
  // Nothing of the run touched the file.
  EXPECT_EQ(ReadBytes(rig.run_directory / "user.ini"), gb);
}

}  // namespace
}  // namespace ferrowick::cli::testing
