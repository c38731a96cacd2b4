// ferrowick-run against the sample site's faulty corner and the demo blog:
// the broken rows never reach the blog (its save requests counted), each with
// its log line; 最少字数, 必须包含 and 不得包含 from their options skip the right
// rows; the two articles of one title are both stored; a replacement file
// gives the replaced title and content in the JSON rows and the blog; a site
// whose markers miss ends with the summary, 规则可能已失效 and status 4.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_rig.h"
#include "demo-blog/demo_blog.h"
#include "publish/publish_rig.h"

namespace ferrowick::cli::testing {
namespace {

using publish::testing::kPassword;
using sample_site::FaultyTitle;

// The sample site, a demo blog and the faulty corner's link rule file.
struct FaultyRig {
  FaultyRig() : blog(publish::testing::BlogRig::DefaultOptions()) {
    EXPECT_GT(blog.Start(0), 0);
    faulty_rule = rig.dir.path() / "faulty-rule.txt";
    std::ofstream(faulty_rule, std::ios::binary) << sample_site::kFaultyLinkRule;
  }

  // `command` over the faulty list page, then `more`.
  std::vector<std::string> Args(const std::string& command, std::vector<std::string> more) const {
    std::vector<std::string> args = {command,
                                     "--dir",
                                     rig.run_directory.string(),
                                     "--rule-file",
                                     faulty_rule.string(),
                                     "--target",
                                     rig.site.Root() + sample_site::kFaultyListPath,
                                     "--prefix",
                                     rig.site.Root(),
                                     "--threads",
                                     "2"};
    if (command != "scrape") {
      args.insert(args.end(), {"--site", blog.SiteAddress(), "--account", "admin"});
    }
    args.insert(args.end(), more.begin(), more.end());
    return args;
  }

  ChildResult Run(const std::string& command, std::vector<std::string> more = {}) const {
    ChildOptions options;
    options.set_env = {std::string("FERROWICK_PASSWORD=") + kPassword};
    return RunProgram(Args(command, std::move(more)), options);
  }

  std::filesystem::path WriteFile(const std::string& name, const std::string& utf8) const {
    const std::filesystem::path file = rig.dir.path() / name;
    std::ofstream(file, std::ios::binary) << utf8;
    return file;
  }

  std::vector<std::string> StoredTitles() const {
    std::vector<std::string> titles;
    for (const demo_blog::Post& post : blog.Posts()) titles.push_back(post.title);
    return titles;
  }

  ScrapeRig rig;
  demo_blog::DemoBlog blog;
  std::filesystem::path faulty_rule;
};

TEST(SkipRulesRun, ErrorPagesAndEmptyArticlesNeverReachTheBlog) {
  FaultyRig f;
  const ChildResult result = f.Run("all");
  EXPECT_EQ(result.status, 0) << result.err;
  const std::vector<std::string> messages = Messages(result.out);
  EXPECT_EQ(
      Count(messages, "本次采集：链接 6，成功 4，标题为空 0，内容为空 1，页面错误 1，下载失败 0"),
      1)
      << result.out;
  EXPECT_EQ(Count(messages, "规则可能已失效："), 0);
  EXPECT_EQ(Count(messages, "跳过：页面不存在（页面 404）"), 1) << result.out;
  EXPECT_EQ(Count(messages, "跳过：缺少正文标记的文章（内容为空）"), 1) << result.out;
  EXPECT_EQ(Count(messages, "正在发布："), 4);
  // Only the four good rows were sent; the repeated title is stored twice.
  EXPECT_EQ(f.blog.SaveRequests().size(), 4u);
  EXPECT_EQ(f.StoredTitles(), (std::vector<std::string>{FaultyTitle(6), FaultyTitle(5),
                                                        FaultyTitle(4), FaultyTitle(1)}));
  const std::vector<demo_blog::Post> posts = f.blog.Posts();
  ASSERT_EQ(posts.size(), 4u);
  EXPECT_EQ(posts[0].postdate, posts[1].postdate);
  EXPECT_NE(posts[2].postdate, posts[1].postdate);  // a second later: the blog keeps both
  EXPECT_EQ(posts[3].postdate, posts[1].postdate);
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages.back(),
            "本次运行：采集 6 篇（失败 0 篇），发布 4 篇（失败 0 篇，未发布 2 篇）");
}

// `post` rebuilds the last scrape's rows from the history with the outcome of
// each fetch: the error page is held back there too, and so is the empty one.
TEST(SkipRulesRun, PostFromTheHistoryHoldsBackTheSameRows) {
  FaultyRig f;
  const ChildResult scraped = f.Run("scrape");
  ASSERT_EQ(scraped.status, 0) << scraped.err;
  const ChildResult posted = RunProgram(
      {"post", "--dir", f.rig.run_directory.string(), "--site", f.blog.SiteAddress(), "--account",
       "admin"},
      [] {
        ChildOptions options;
        options.set_env = {std::string("FERROWICK_PASSWORD=") + kPassword};
        return options;
      }());
  EXPECT_EQ(posted.status, 0) << posted.err;
  const std::vector<std::string> messages = Messages(posted.out);
  EXPECT_EQ(Count(messages, "跳过：页面不存在（页面 404）"), 1) << posted.out;
  EXPECT_EQ(Count(messages, "跳过：缺少正文标记的文章（内容为空）"), 1) << posted.out;
  EXPECT_EQ(f.blog.SaveRequests().size(), 4u);
  EXPECT_EQ(messages.back(), "本次运行：发布 4 篇（失败 0 篇，未发布 2 篇）");
}

// Each skip rule from its option holds back the rows it names, with the
// reason in the log; the rest are stored.
TEST(SkipRulesRun, MinLengthMustContainAndMustNotContainSkipTheRightRows) {
  struct Case {
    std::string name;
    std::vector<std::string> args;     // after the file names are made
    std::string file;                  // the words file's UTF-8 text, if the case has one
    std::vector<std::string> skipped;  // log lines of the rows held back by the rule
    std::vector<int> stored;           // the articles the blog keeps, last row first
  };
  for (const Case& c : std::vector<Case>{
           {"最少字数 10", {"--min-length", "10"}, "", {"跳过：短讯（字数 5 < 10）"}, {5, 4, 1}},
           {"最少字数 20",
            {"--min-length", "20"},
            "",
            {"跳过：短讯（字数 5 < 20）", "跳过：同名文章：本周快讯（字数 17 < 20）"},
            {4, 1}},
           {"不得包含",
            {"--must-not-contain-file"},
            "广告\n",
            {"跳过：同名文章：本周快讯（含有“广告”）"},
            {6, 5, 1}},
           {"必须包含",
            {"--must-contain-file"},
            "\n示例新闻网\r\n",
            {"跳过：短讯（不含“示例新闻网”）", "跳过：同名文章：本周快讯（不含“示例新闻网”）"},
            {4, 1}},
           {"必须包含 either word",
            {"--must-contain-file"},
            "短讯\n不同",
            {"跳过：同名文章：本周快讯（不含“短讯”、“不同”）",
             "跳过：示例新闻：完好的文章（不含“短讯”、“不同”）"},
            {6, 5}},
       }) {
    SCOPED_TRACE(c.name);
    FaultyRig f;
    std::vector<std::string> args = c.args;
    if (!c.file.empty()) args.push_back(f.WriteFile("words.txt", c.file).string());
    const ChildResult result = f.Run("all", args);
    EXPECT_EQ(result.status, 0) << result.err;
    const std::vector<std::string> messages = Messages(result.out);
    for (const std::string& line : c.skipped) EXPECT_EQ(Count(messages, line), 1) << line;
    // The mends hold beside every rule.
    EXPECT_EQ(Count(messages, "跳过：页面不存在（页面 404）"), 1);
    EXPECT_EQ(Count(messages, "跳过：缺少正文标记的文章（内容为空）"), 1);
    EXPECT_EQ(Count(messages, "跳过："), static_cast<int>(c.skipped.size()) + 2) << result.out;
    std::vector<std::string> titles;
    for (int id : c.stored) titles.push_back(FaultyTitle(id));
    EXPECT_EQ(f.StoredTitles(), titles);
    EXPECT_EQ(f.blog.SaveRequests().size(), c.stored.size());
  }
}

// A replacement file of plain and regex pairs: the JSON rows and the posts
// carry the replaced titles and contents.
TEST(SkipRulesRun, AReplacementFileGivesTheReplacedTitleAndContent) {
  FaultyRig f;
  const std::filesystem::path pairs = f.WriteFile(
      "pairs.txt", "示例新闻网\t本站\nre:^同名(文章)\t重名$1\nre:第([一二])篇\t第$1条\n");
  const std::filesystem::path json = f.rig.dir.path() / "rows.jsonl";
  const ChildResult result =
      f.Run("all", {"--replace-file", pairs.string(), "--json", json.string()});
  EXPECT_EQ(result.status, 0) << result.err;

  std::ifstream in(json);
  std::vector<nlohmann::json> rows;
  for (std::string line; std::getline(in, line);) rows.push_back(nlohmann::json::parse(line));
  ASSERT_EQ(rows.size(), 6u);
  EXPECT_EQ(rows[3]["title"], "重名文章：本周快讯");
  EXPECT_EQ(rows[3]["content"], "\n<p>第一条同名文章：本站广告位招租，欢迎联系本站。</p>\n");
  EXPECT_EQ(rows[4]["title"], "重名文章：本周快讯");
  EXPECT_EQ(rows[4]["content"], "\n<p>第二条同名文章，正文与第一条不同。</p>\n");
  EXPECT_EQ(rows[0]["title"], FaultyTitle(1));  // a title no pair finds stays
  const std::string good = rows[0]["content"];
  EXPECT_NE(good.find("来自本站。"), std::string::npos) << good;
  EXPECT_EQ(good.find("示例新闻网"), std::string::npos) << good;

  const std::vector<demo_blog::Post> posts = f.blog.Posts();
  ASSERT_EQ(posts.size(), 4u);
  EXPECT_EQ(posts[1].title, "重名文章：本周快讯");
  EXPECT_EQ(posts[1].content, "<p>第二条同名文章，正文与第一条不同。</p>");
  EXPECT_EQ(posts[2].title, "重名文章：本周快讯");
  EXPECT_EQ(posts[2].content, "<p>第一条同名文章：本站广告位招租，欢迎联系本站。</p>");
  EXPECT_NE(posts[1].postdate, posts[2].postdate);
}

// Markers the site's pages do not hold: every article comes out empty, none
// is posted, and the run says the rules may be stale and ends with status 4.
TEST(SkipRulesRun, MarkersThatAllMissEndWithTheSummaryAndStatusFour) {
  struct Case {
    std::string name;
    std::vector<std::string> args;
    std::string summary;
    std::string stale;
  };
  for (const Case& c : std::vector<Case>{
           {"title before",
            {"--title-before", "<h2 class=\"gone\">"},
            "本次采集：链接 3，成功 0，标题为空 3，内容为空 0，页面错误 0，下载失败 0",
            "规则可能已失效：标题前标记“<h2 class=\"gone\">”没有找到 3/3 篇"},
           {"both content markers",
            {"--content-before", "<section>", "--content-after", "</section>"},
            "本次采集：链接 3，成功 0，标题为空 0，内容为空 3，页面错误 0，下载失败 0",
            "规则可能已失效：内容前标记“<section>”没有找到 3/3 篇"},
       }) {
    SCOPED_TRACE(c.name);
    sample_site::SiteOptions site;
    site.list_pages = 1;
    site.articles_per_page = 3;
    ScrapeRig rig(site);
    demo_blog::DemoBlog blog(publish::testing::BlogRig::DefaultOptions());
    ASSERT_GT(blog.Start(0), 0);
    ChildOptions options;
    options.set_env = {std::string("FERROWICK_PASSWORD=") + kPassword};
    std::vector<std::string> more = {"--site", blog.SiteAddress(), "--account", "admin"};
    more.insert(more.end(), c.args.begin(), c.args.end());
    const ChildResult result = RunProgram(rig.Args("all", more, 1), options);
    EXPECT_EQ(result.status, 4) << result.err;
    const std::vector<std::string> messages = Messages(result.out);
    EXPECT_EQ(Count(messages, c.summary), 1) << result.out;
    EXPECT_EQ(Count(messages, c.stale), 1) << result.out;
    EXPECT_TRUE(blog.SaveRequests().empty());
    // The same lines are in the run-log file, and a scrape alone says so too.
    const std::string file = ReadBytes(rig.RunLog());
    EXPECT_NE(file.find(text::Utf8ToText(c.stale)), std::string::npos);
    std::vector<std::string> scrape_args = {"--quiet"};
    scrape_args.insert(scrape_args.end(), c.args.begin(), c.args.end());
    const ChildResult scrape = RunProgram(rig.Args("scrape", scrape_args, 1));
    EXPECT_EQ(scrape.status, 4) << scrape.err;
  }
}

// A healthy run keeps status 0 and names no stale rule.
TEST(SkipRulesRun, AHealthyScrapeEndsWithTheSummaryAlone) {
  ScrapeRig rig;
  const ChildResult result = RunProgram(rig.Args("scrape"));
  EXPECT_EQ(result.status, 0) << result.err;
  const std::vector<std::string> messages = Messages(result.out);
  EXPECT_EQ(
      Count(messages, "本次采集：链接 6，成功 6，标题为空 0，内容为空 0，页面错误 0，下载失败 0"),
      1)
      << result.out;
  EXPECT_EQ(Count(messages, "规则可能已失效："), 0);
}

}  // namespace
}  // namespace ferrowick::cli::testing
