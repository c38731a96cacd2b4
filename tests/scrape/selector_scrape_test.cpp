// The scrape by selectors against the sample site's block-layout pages:
// links resolved against <base href> and the page address, in order, each
// once, another host logged and left out; the content as the whole element
// with nested <div>s, the removal selector's elements gone, lazy images
// restored and every address absolute, on GBK and UTF-8 pages alike; the
// rewrites of the marker path still applied after the cut.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scrape/article.h"
#include "scrape/rule_table.h"
#include "scrape/rule_test.h"
#include "scrape/scrape_task.h"
#include "scrape/selector_check.h"
#include "scrape_rig.h"

namespace ferrowick::scrape {
namespace {

using namespace ferrowick::scrape::testing;
using ui::Table;

// The rig's window set up to scrape /blocks/ by selectors.
void UseSelectors(ScrapeRig& rig) {
  const std::string root = rig.site.Root();
  rig.window.SetFieldText(ui::kFieldTarget, root + "/blocks/list.html");
  rig.window.SetFieldText("编辑框_链接选择器", "ul.posts a.t");
  rig.window.SetChoiceIndex("组合框_标题取法", 1);
  rig.window.SetFieldText("编辑框_标题选择器", "h1.headline");
  rig.window.SetChoiceIndex("组合框_内容取法", 1);
  rig.window.SetFieldText("编辑框_内容选择器", "div#article");
  rig.window.SetFieldText("编辑框_移除元素", "script, .share, .ad");
  rig.window.SetFieldText("编辑框_图片属性", "data-src, data-original");
  rig.rule.Set("");  // no link rule: the link selector finds the links
}

TEST(SelectorScrape, LinksTitlesAndWholeContentBySelectors) {
  ScrapeRig rig;
  UseSelectors(rig);
  RunScrapeTask(rig.context);

  const std::string root = rig.site.Root();
  const std::vector<std::vector<text::Text>> links = {
      {"1", root + "/blocks/posts/a-1.html"},
      {"2", root + "/blocks/posts/a-2.html"},
      {"3", root + "/blocks/posts/a-3.html?from=list"},
  };
  EXPECT_EQ(rig.window.Rows(Table::kLinks), links);
  EXPECT_EQ(CountMessages(rig.window, text::Message(kLinkOffSite) +
                                          "http://other.invalid/blocks/posts/a-9.html"),
            1);
  std::vector<std::vector<text::Text>> results;
  for (int id = 1; id <= sample_site::kBlockArticles; ++id) {
    std::string content = sample_site::BlockArticleContent(id, root);
    results.push_back({std::to_string(id), T(sample_site::BlockArticleTitle(id)), T(content), ""});
  }
  EXPECT_EQ(rig.window.Rows(Table::kResults), results);
}

TEST(SelectorScrape, ImageRewriteStillAppliesAfterTheCut) {
  ScrapeRig rig;
  UseSelectors(rig);
  const std::string root = rig.site.Root();
  // The rewrite sees the address as the page wrote it (once moved to src).
  rig.window.SetFieldText(ui::kFieldImagePath, "<img src=\"../img/");
  rig.window.SetFieldText(ui::kFieldImageReplacement, "<img src=\"http://cdn.invalid/");
  RunScrapeTask(rig.context);
  ASSERT_EQ(rig.window.RowCount(Table::kResults), 3);
  const text::Text content = rig.window.Cell(Table::kResults, 1, 2);
  EXPECT_NE(content.find("<img src=\"http://cdn.invalid/2.jpg\""), std::string::npos) << content;
}

TEST(SelectorScrape, MarkerRunsStayAsTheyWere) {
  // With 取法 at 标记 the selectors are not used, whatever they say.
  ScrapeRig rig;
  rig.window.SetFieldText("编辑框_标题选择器", "title");
  rig.window.SetFieldText("编辑框_内容选择器", "body");
  RunScrapeTask(rig.context);
  ASSERT_EQ(rig.window.RowCount(Table::kResults), 1);
  EXPECT_EQ(rig.window.Cell(Table::kResults, 0, 1), T(sample_site::ArticleTitle(1)));
}

TEST(SelectorScrape, RuleTesterShowsEachSelectorsMatches) {
  ScrapeRig rig;
  UseSelectors(rig);
  const RuleTestReport report =
      TestRule(rig.window, ferrowick::account::ReadRulesFrom(rig.window, ""));
  EXPECT_TRUE(report.failures.empty()) << (report.failures.empty() ? "" : report.failures[0]);
  ASSERT_EQ(report.selectors.size(), 4u);
  EXPECT_EQ(report.selectors[0].caption, text::Message("链接选择器"));
  EXPECT_EQ(report.selectors[0].count, 5);
  EXPECT_EQ(report.selectors[0].first, T("<a class=\"t\" href=\"a-1.html\">一</a>"));
  EXPECT_EQ(report.selectors[1].caption, text::Message("标题选择器"));
  EXPECT_EQ(report.selectors[1].count, 1);
  EXPECT_EQ(report.selectors[2].caption, text::Message("内容选择器"));
  EXPECT_EQ(report.selectors[3].caption, text::Message("移除元素"));
  EXPECT_EQ(report.selectors[3].count, 3);
  EXPECT_EQ(report.title, T(sample_site::BlockArticleTitle(1)));
  EXPECT_EQ(CountMessages(rig.window, text::Message("测试：标题选择器 匹配 1 个，第一个：") +
                                          T("<h1 class=\"headline\">" +
                                            sample_site::BlockArticleTitle(1) + "</h1>")),
            1);
}

TEST(SelectorScrape, MalformedSelectorSaysWhere) {
  EXPECT_EQ(SelectorProblem(""), "");
  EXPECT_EQ(SelectorProblem("div > p"), "");
  EXPECT_EQ(SelectorProblem("div >"), text::Message("第 6 个字符处有误：组合符后缺少选择器"));
  ScrapeRig rig;
  UseSelectors(rig);
  rig.window.SetFieldText("编辑框_内容选择器", "div[");
  const RuleTestReport report =
      TestRule(rig.window, ferrowick::account::ReadRulesFrom(rig.window, ""));
  ASSERT_FALSE(report.failures.empty());
  EXPECT_EQ(report.failures[0], text::Message("内容选择器：第 5 个字符处有误：[ 后缺少属性名"));
}

}  // namespace
}  // namespace ferrowick::scrape
