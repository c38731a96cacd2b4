// The 自动 choices: which parts a run takes without rules, and that each part
// not chosen 自动 is taken exactly as before.
#include "scrape/auto_rules.h"

#include <gtest/gtest.h>

#include <string>

#include "scrape/rule_table.h"
#include "text/codecs.h"

namespace ferrowick::scrape {
namespace {

using text::Utf8ToText;

// Converted once from UTF-8, because the rules and the page under test hold Text and the choice
// must be in the same form.
const text::Text kAuto = Utf8ToText(kAutoChoice);

// Four paragraphs of prose stand between a link bar and a footer, so an automatic choice has one
// clear body to find. The head title carries a site suffix that the h1 lacks, which shows which of
// the two was taken, and the image address is relative so that resolving it can be seen.
text::Text Page() {
  std::string body;
  for (int i = 1; i <= 4; ++i)
    body += "<p>市政府周二召开会议，讨论新建大桥的方案，居民认为这座桥早该修建。第" +
            std::to_string(i) + "段。</p>";
  return Utf8ToText(
      "<html><head><title>大桥方案_示例网</title></head><body>"
      "<div class=\"nav\"><a href=\"/\">首页</a></div>"
      "<h1 class=\"t\">大桥方案获通过</h1><div class=\"story\">" +
      body +
      "<img src=\"../img/a.jpg\"></div><div class=\"footer\">版权所有</div>"
      "</body></html>");
}

TEST(AutoRules, EachPartNotChosenAutoIsCutAsBefore) {
  Rules rules;
  rules.title_before = Utf8ToText("<h1 class=\"t\">");
  rules.title_after = Utf8ToText("</h1>");
  rules.content_before = Utf8ToText("<div class=\"story\">");
  rules.content_after = Utf8ToText("</div>");
  const std::string url = "http://news.example/city/a.html";
  const Article cut = CutArticle(rules, Page(), url);
  const Article same = TakeArticle(rules, Page(), url);
  EXPECT_EQ(same.title, cut.title);
  EXPECT_EQ(same.content, cut.content);

  // Only the content changes hands here. Against /city/a.html the image address ../img/a.jpg
  // resolves to /img/a.jpg, and the footer text must not come along.
  rules.content_by = kAuto;  // the title still by its markers
  const Article mixed = TakeArticle(rules, Page(), url);
  EXPECT_EQ(mixed.title, cut.title);
  EXPECT_NE(mixed.content, cut.content);
  EXPECT_NE(mixed.content.find("<img src=\"http://news.example/img/a.jpg\">"), std::string::npos);
  EXPECT_EQ(mixed.content.find(Utf8ToText("版权所有")), std::string::npos);

  // This marker occurs nowhere in the page, so a title can only come from the automatic choice. It
  // has to be the h1 text, without the suffix of the head title.
  rules.title_before = Utf8ToText("<nothing>");
  rules.title_by = kAuto;
  EXPECT_EQ(TakeArticle(rules, Page(), url).title, Utf8ToText("大桥方案获通过"));
}

TEST(AutoRules, TheReplacementsApplyToWhatAutoTakes) {
  Rules rules;
  rules.title_by = kAuto;
  rules.content_by = kAuto;
  // One replacement a line, with a tab between what is sought and what is put in; re: marks a
  // pattern whose group is used as $1. In the fourth paragraph 新建大桥 becomes 新建新桥 and 第4段 becomes
  // [4], while 这座桥 stays because it does not contain 大桥.
  rules.replacements = Utf8ToText("大桥\t新桥\nre:第(\\d)段\t[$1]");
  const Article article = TakeArticle(rules, Page(), "http://news.example/");
  EXPECT_EQ(article.title, Utf8ToText("新桥方案获通过"));
  EXPECT_NE(article.content.find(Utf8ToText("讨论新建新桥的方案，居民认为这座桥早该修建。[4]")),
            std::string::npos)
      << text::TextToUtf8(article.content);
}

TEST(AutoRules, LinksByAutoWhenChosenOrWhenNothingElseCouldTakeThem) {
  struct Case {
    bool links_auto;
    const char* link_rule;
    const char* link_selector;
    bool content_auto;
    bool by_auto;
  };
  // An explicit choice for the links wins even over a filled rule and selector. Otherwise the
  // links go automatic only when the content does and both fields are empty. A selector of two
  // spaces counts as empty, as the last row shows.
  const Case cases[] = {
      {false, "", "", false, false},    {true, "a(b)", "ul a", false, true},
      {false, "", "", true, true},      {false, "a(b)", "", true, false},
      {false, "", "ul a", true, false}, {false, "", "  ", true, true},
  };
  for (const Case& c : cases) {
    Rules rules;
    if (c.links_auto) rules.link_method = kAuto;
    rules.link_rule = c.link_rule;
    rules.link_selector = c.link_selector;
    if (c.content_auto) rules.content_by = kAuto;
    EXPECT_EQ(LinksByAuto(rules), c.by_auto) << c.links_auto << " '" << c.link_rule << "' '"
                                             << c.link_selector << "' " << c.content_auto;
  }
}

}  // namespace
}  // namespace ferrowick::scrape
