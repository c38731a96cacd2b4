// ferrowick-run scrape against the sample site: the rows it writes as JSON
// Lines are the rows the window gets, its log lines are the window's, printed
// as they happen, and the run-log file is the one the window writes.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "account/rule_file.h"
#include "cli/cli_rig.h"

namespace ferrowick::cli::testing {
namespace {

using text::TextToUtf8;

std::vector<std::string> Lines(const std::string& out) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = out.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(out.substr(start, end - start));
  }
  return lines;
}

TEST(ScrapeCommand, JsonRowsAreTheRowsTheWindowGets) {
  ScrapeRig rig;
  MemoryWindow window;
  rig.ScrapeInProcess(window);
  const auto rows = window.Rows(ui::Table::kResults);
  const auto links = window.Rows(ui::Table::kLinks);
  ASSERT_EQ(rows.size(), 6u);

  const ChildResult result = RunProgram(rig.Args("scrape", {"--json", "-"}));
  ASSERT_EQ(result.status, 0) << result.err;
  const std::vector<std::string> lines = Lines(result.out);
  ASSERT_EQ(lines.size(), rows.size()) << result.out;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE("row " + std::to_string(i));
    const nlohmann::json row = nlohmann::json::parse(lines[i]);
    ASSERT_EQ(row.size(), 4u);
    EXPECT_EQ(std::to_string(row.at("id").get<int>()), TextToUtf8(rows[i][0]));
    EXPECT_EQ(row.at("url").get<std::string>(), TextToUtf8(links[i][1]));
    EXPECT_EQ(row.at("title").get<std::string>(), TextToUtf8(rows[i][1]));
    EXPECT_EQ(row.at("content").get<std::string>(), TextToUtf8(rows[i][2]));
  }
  // The titles arrive as UTF-8, the characters outside GBK included.
  EXPECT_EQ(nlohmann::json::parse(lines[sample_site::kOutsideGbkArticle - 1]).at("title"),
            sample_site::ArticleTitle(sample_site::kOutsideGbkArticle));
  // With the rows on standard output, the log goes to standard error.
  EXPECT_EQ(Count(Messages(result.err), "正在采集内容:"), 6);

  // A file receives the same lines.
  const std::filesystem::path json_file = rig.dir.path() / "rows.jsonl";
  const ChildResult to_file = RunProgram(rig.Args("scrape", {"--json", json_file.string()}));
  ASSERT_EQ(to_file.status, 0) << to_file.err;
  EXPECT_EQ(ReadBytes(json_file), result.out);
  EXPECT_EQ(Count(Messages(to_file.out), "正在采集内容:"), 6);
}

TEST(ScrapeCommand, PrintsTheWindowsLogLinesAndWritesTheRunLogFile) {
  ScrapeRig rig;
  const ChildResult result = RunProgram(rig.Args("scrape"));
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");  // no progress bar in a pipe, no complaint
  const std::vector<std::string> messages = Messages(result.out);
  std::vector<std::string> want = {"任务已经开始运行", "列表链接采集完毕！"};
  for (int id = 1; id <= 6; ++id) want.push_back("正在采集内容:" + sample_site::ArticleTitle(id));
  want.push_back("本次采集：链接 6，成功 6，标题为空 0，内容为空 0，页面错误 0，下载失败 0");
  want.push_back("程序执行完毕");
  ASSERT_EQ(messages.size(), want.size() + 1) << result.out;
  for (std::size_t i = 0; i < want.size(); ++i) EXPECT_EQ(messages[i], want[i]) << i;
  EXPECT_EQ(messages.back(), "本次运行：采集 6 篇（失败 0 篇）");

  // The run-log file holds, in the window's encoding and line ends, every line
  // up to the task's end, as the window's file does.
  std::string want_log;
  const std::vector<std::string> lines = Lines(result.out);
  for (std::size_t i = 0; i + 2 < lines.size(); ++i) want_log += lines[i] + "\r\n";
  const std::string log = ReadBytes(rig.RunLog());
  EXPECT_EQ(log, text::Utf8ToText(want_log));
  EXPECT_EQ((std::filesystem::status(rig.RunLog()).permissions() & std::filesystem::perms::all),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST(ScrapeCommand, QuietPrintsOnlyFailuresAndTheSummary) {
  ScrapeRig rig;
  const ChildResult good = RunProgram(rig.Args("scrape", {"--quiet"}));
  EXPECT_EQ(good.status, 0) << good.err;
  EXPECT_EQ(Messages(good.out), std::vector<std::string>{"本次运行：采集 6 篇（失败 0 篇）"});

  // A list page that cannot be fetched is a failure: logged, and status 1.
  std::vector<std::string> args = rig.Args("scrape", {"--quiet"}, 3);
  args[6] = "http://127.0.0.1:1/news/list.html";  // the --target value
  const ChildResult failed = RunProgram(args);
  EXPECT_EQ(failed.status, 1) << failed.err;
  const std::vector<std::string> messages = Messages(failed.out);
  ASSERT_EQ(messages.size(), 4u) << failed.out;
  for (int page = 1; page <= 3; ++page) {
    EXPECT_EQ(messages[page - 1].rfind("列表页采集失败：http://127.0.0.1:1/news/list-" +
                                           std::to_string(page) + ".html 7",
                                       0),
              0u)
        << messages[page - 1];
  }
  EXPECT_EQ(messages[3], "本次运行：采集 0 篇（失败 0 篇，列表页失败 3 页）");
}

TEST(ScrapeCommand, ProgressBarOnlyOnATerminal) {
  ScrapeRig rig;
  const ChildResult piped = RunProgram(rig.Args("scrape"));
  EXPECT_EQ(piped.status, 0);
  EXPECT_EQ(piped.err, "");
  EXPECT_EQ(piped.out.find("篇/秒"), std::string::npos);

  ChildOptions on_terminal;
  on_terminal.stderr_on_terminal = true;
  const ChildResult drawn = RunProgram(rig.Args("scrape"), on_terminal);
  EXPECT_EQ(drawn.status, 0);
  EXPECT_NE(drawn.err.find("\r采集 "), std::string::npos) << drawn.err;
  EXPECT_NE(drawn.err.find(" 篇/秒\x1b[K"), std::string::npos) << drawn.err;
  // The bar is erased at the end, and the log lines stay on standard output.
  EXPECT_TRUE(drawn.err.ends_with("\r\x1b[K")) << drawn.err;
  EXPECT_EQ(Count(Messages(drawn.out), "正在采集内容:"), 6);
}

// The rule set the window saved in user.ini drives the run; an option
// overrides its field for this run only.
TEST(ScrapeCommand, RunsTheRuleSetTheWindowSaved) {
  ScrapeRig rig;
  {
    MemoryWindow window;
    window.SetFieldText(ui::kFieldTarget, rig.site.Root() + "/news/list.html");
    window.SetFieldText(ui::kFieldPageCount, "2");
    window.SetFieldText(ui::kFieldLinkPrefix, rig.site.Root());
    window.SetFieldText(ui::kFieldThreadCount, "3");
    ASSERT_TRUE(account::SaveRules(window, rig.run_directory, sample_site::kLinkRule));
  }
  const std::string saved = ReadBytes(rig.run_directory / "user.ini");
  const ChildResult result = RunProgram({"scrape", "--dir", rig.run_directory.string()});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(Count(Messages(result.out), "正在采集内容:"), 6);

  const ChildResult one_page =
      RunProgram({"scrape", "--dir", rig.run_directory.string(), "--pages", "1"});
  ASSERT_EQ(one_page.status, 0) << one_page.err;
  EXPECT_EQ(Count(Messages(one_page.out), "正在采集内容:"), 3);
  EXPECT_EQ(ReadBytes(rig.run_directory / "user.ini"), saved);  // the saved set stays
}

}  // namespace
}  // namespace ferrowick::cli::testing
