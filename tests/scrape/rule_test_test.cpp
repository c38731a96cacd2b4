// The rule tester against the sample site on loopback, through the
// in-memory window: the report of each step, and that a trial leaves the
// tables and the run directory alone.
#include "scrape/rule_test.h"
#include "account/rule_form.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "scrape/rule_table.h"
#include "scrape/scrape_task.h"
#include "scrape_rig.h"
#include "text/text.h"

namespace ferrowick::scrape {
namespace {

using namespace ferrowick::scrape::testing;
using sample_site::ArticlePath;
using sample_site::ArticleTitle;
using text::Message;

// Twelve links a page is more than the ten a report lists, so a test can tell the full count from
// the shortened list.
sample_site::SiteOptions TwelveOnAPage() {
  sample_site::SiteOptions options;
  options.list_pages = 2;
  options.articles_per_page = 12;
  return options;
}

// Nothing but "测试：" lines in the log, no row, no file.
void ExpectOnlyTestLines(ScrapeRig& rig) {
  // Holds only until a real scrape runs on the rig, since that fills the tables and writes a log
  // file into the run directory.
  EXPECT_TRUE(rig.window.Rows(ui::Table::kLinks).empty());
  EXPECT_TRUE(rig.window.Rows(ui::Table::kResults).empty());
  EXPECT_TRUE(std::filesystem::is_empty(rig.run_dir.path()));
  const std::vector<text::Text> lines = LogMessages(rig.window);
  // Without this check an empty log would pass the loop below unexamined.
  EXPECT_FALSE(lines.empty());
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  for (const text::Text& line : lines) EXPECT_EQ(line.rfind(Message(kTestPrefix), 0), 0u) << line;
}

TEST(RuleTest, SampleSiteReportsLinksTitleAndContent) {
  ScrapeRig rig(TwelveOnAPage());
  const std::string root = rig.site.Root();
  rig.window.SetFieldText(ui::kFieldPageCount, "2");  // numbered pages: list-1 is the first
  const RuleTestReport report =
      TestRule(rig.window, account::ReadRulesFrom(rig.window, sample_site::kLinkRule));
  EXPECT_TRUE(report.failures.empty());
  EXPECT_EQ(report.list_address, root + "/news/list-1.html");
  EXPECT_EQ(report.link_count, 12);
  std::vector<text::Text> first_ten;
  for (int id = 1; id <= 10; ++id) first_ten.push_back(root + ArticlePath(id));
  EXPECT_EQ(report.links, first_ten);
  EXPECT_EQ(report.article_address, root + ArticlePath(1));
  EXPECT_EQ(report.title, T(ArticleTitle(1)));
  EXPECT_NE(report.content.find("<img src=\"" + root + "/uploads"), std::string::npos);
  // The page count is 2, yet a trial asks for one list page and one article.
  EXPECT_EQ(rig.site.ListRequests(), 1);
  EXPECT_EQ(rig.site.ArticleRequests(), 1);
  // Has to come before the scrape below, which adds rows to the same window.
  ExpectOnlyTestLines(rig);
  EXPECT_EQ(LogMessages(rig.window).back(), Message("测试：规则测试通过"));

  // The content is the scrape's own cut and rewrites, to 2,000 characters.
  RunScrapeTask(rig.context);
  // Row 0 is article 1, the same one the trial fetched; column 2 holds its content.
  const text::Text whole = rig.window.Cell(ui::Table::kResults, 0, 2);
  // Proves the report was really shortened; otherwise the prefix check would also pass on uncut
  // content.
  ASSERT_GT(whole.size(), report.content.size());
  EXPECT_TRUE(whole.starts_with(report.content));
  // CharactersLength gives the length in text units of at most that many characters. Room for 2000
  // covers the whole content and room for 1999 does not, so it holds exactly 2000 characters,
  // however many bytes each one takes.
  EXPECT_EQ(text::CharactersLength(report.content, 2000), report.content.size());
  EXPECT_LT(text::CharactersLength(report.content, 1999), report.content.size());
}

// A link that leaves the site is logged, never counted or fetched.
TEST(RuleTest, OffSiteLinksAreLoggedAndLeftOut) {
  // The root has no trailing slash, so appending "@example.invalid/x" turns the site's own host
  // and port into user information and makes example.invalid the host. The joined address still
  // begins with the root, so comparing prefixes would not expose it.
  ScrapeRig rig(TwelveOnAPage(), [](sample_site::SampleSite& site) {
    site.server().Get("/mixed.html", [](const httplib::Request&, httplib::Response& response) {
      response.set_content("<a href=\"@example.invalid/x\"> <a href=\"/news/article-3.html\">",
                           "text/html");
    });
  });
  const std::string root = rig.site.Root();
  rig.window.SetFieldText(ui::kFieldTarget, root + "/mixed.html");
  const RuleTestReport report =
      TestRule(rig.window, account::ReadRulesFrom(rig.window, R"re(<a href="([^"]+)")re"));
  EXPECT_TRUE(report.failures.empty());
  // The rule matches both links; only the second is kept, which makes article 3 the one fetched
  // for the title.
  EXPECT_EQ(report.link_count, 1);
  EXPECT_EQ(report.links, std::vector<text::Text>{root + ArticlePath(3)});
  EXPECT_EQ(report.title, T(ArticleTitle(3)));
  EXPECT_EQ(CountMessages(rig.window, Message(kTestPrefix) + Message(kLinkOffSite) + root +
                                          "@example.invalid/x"),
            1);
  ExpectOnlyTestLines(rig);
}

// Every case compares the whole failure list, so an extra reason or a different order fails too.
TEST(RuleTest, EachFailingStepEndsWithItsReason) {
  struct Case {
    const char* name;
    std::function<void(ScrapeRig&)> set_up;
    std::string rule;
    std::vector<std::string> failures;  // UTF-8
  };
  const Case cases[] = {
      {"unreachable", [](ScrapeRig& rig) {
         // The list page cannot be fetched, and that is the sole reason reported: the later steps
         // add none of their own.
         rig.PointAt("http://127.0.0.1:" + std::to_string(RefusedPort()));
       }, sample_site::kLinkRule, {"列表页无法访问：711 发送请求失败!"}},
      {"refused rule", nullptr, "(", {"链接规则不是有效的正则表达式，无法使用"}},
      {"no match", nullptr, "<nothing(x)>", {"链接规则在列表页中没有匹配到任何链接"}},
      {"no rule", nullptr, "", {"请先导入列表正则表达式"}},
      {"both markers of the title and the content's end", [](ScrapeRig& rig) {
         // Two markers are wrong at once: a missing title marker does not end the trial, so the
         // content's reason follows it.
         rig.window.SetFieldText(ui::kFieldTitleBefore, "<h9>");
         rig.window.SetFieldText(ui::kFieldContentAfter, "</never>");
       }, sample_site::kLinkRule,
       {"标题前标记在文章页中没有找到：<h9>", "内容后标记在前标记之后没有找到：</never>"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new rig for each case keeps one case's fields and log lines out of the next.
    ScrapeRig rig(TwelveOnAPage());
    // Cases that need no preparation hold a null function, and calling an empty std::function
    // throws.
    if (c.set_up) c.set_up(rig);
    const RuleTestReport report = TestRule(rig.window, account::ReadRulesFrom(rig.window, c.rule));
    std::vector<text::Text> want;
    for (const std::string& failure : c.failures) want.push_back(T(failure));
    EXPECT_EQ(report.failures, want);
    for (const text::Text& failure : want) {
      EXPECT_EQ(CountMessages(rig.window, Message(kTestPrefix) + failure), 1);
    }
    ExpectOnlyTestLines(rig);
  }
}

}  // namespace
}  // namespace ferrowick::scrape

namespace ferrowick::scrape {
namespace {

using namespace ferrowick::scrape::testing;

// 自动 for all three parts: no link rule, no marker; the trial still finds
// the articles, their title and content, and proposes selectors for them.
TEST(RuleTest, AutoFindsTheArticleAndProposesItsSelectors) {
  ScrapeRig rig(TwelveOnAPage());
  const std::string root = rig.site.Root();
  // The choice lists differ: the automatic entry is index 2 for title and content but index 1 for
  // the link method.
  for (const auto& form :
       {RuleOf(&Rules::title_by).form_name, RuleOf(&Rules::content_by).form_name})
    rig.window.SetChoiceIndex(form, 2);                                 // 自动
  rig.window.SetChoiceIndex(RuleOf(&Rules::link_method).form_name, 1);  // 自动
  // This marker would be reported as not found if it were used, so the empty failure list shows
  // that it is ignored.
  rig.window.SetFieldText(ui::kFieldTitleBefore, "<nothing>");
  // An empty link rule is a failure in the "no rule" case above; here the automatic link method
  // makes it acceptable.
  const RuleTestReport report = TestRule(rig.window, account::ReadRulesFrom(rig.window, ""));
  // The streamed message is evaluated only when the expectation fails, so front() is not called on
  // an empty list.
  EXPECT_TRUE(report.failures.empty()) << report.failures.front();
  EXPECT_EQ(report.link_count, 12);
  EXPECT_EQ(report.article_address, root + sample_site::ArticlePath(1));
  EXPECT_EQ(report.title, T(sample_site::ArticleTitle(1)));
  // The image address carries the root, so automatically found content goes through the image
  // rewrite as well.
  EXPECT_NE(report.content.find("<img src=\"" + root + "/uploads/2026/12/photo-1.jpg\""),
            std::string::npos);
  EXPECT_EQ(report.content.find(Message("版权所有")), std::string::npos);
  EXPECT_EQ(report.proposed_title_selector, "h1.article-title");
  EXPECT_EQ(report.proposed_content_selector, "div.article-content");
  ExpectOnlyTestLines(rig);
}

}  // namespace
}  // namespace ferrowick::scrape
