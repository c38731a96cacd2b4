// The 内容替换 table: its text read into pairs and written back, the pairs
// applied in order (plain text exactly, a regular expression in the
// program's dialect with its groups), and the cut applying them to the title
// and the content after the two rewrites.
#include "scrape/replacements.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scrape/article.h"
#include "text/codecs.h"

namespace ferrowick::scrape {
namespace {

using text::Utf8ToText;

std::vector<Replacement> Pairs(const std::string& utf8) {
  return ParseReplacements(Utf8ToText(utf8));
}

TEST(Replacements, TheTableTextReadsIntoPairsAndBack) {
  const std::vector<Replacement> pairs =
      Pairs("站名\t本站\r\n\nre:第(\\d+)篇\t第$1期\n广告\nre:\tnothing\n\t空的查找\n");
  ASSERT_EQ(pairs.size(), 3u);
  EXPECT_EQ(pairs[0], (Replacement{false, Utf8ToText("站名"), Utf8ToText("本站")}));
  EXPECT_EQ(pairs[1], (Replacement{true, Utf8ToText("第(\\d+)篇"), Utf8ToText("第$1期")}));
  EXPECT_EQ(pairs[2], (Replacement{false, Utf8ToText("广告"), ""}));  // removes what it finds
  EXPECT_EQ(FormatReplacements(pairs), Utf8ToText("站名\t本站\nre:第(\\d+)篇\t第$1期\n广告\t"));
  EXPECT_EQ(ParseReplacements(FormatReplacements(pairs)), pairs);
  // A tab or line break inside a cell cannot split the line.
  EXPECT_EQ(FormatReplacements({{false, "a\tb", "c\nd"}, {true, "", "x"}}), "a b\tc d");
  EXPECT_TRUE(ParseReplacements("").empty());
}

TEST(Replacements, AppliedInOrderPlainExactlyRegexWithGroups) {
  struct Case {
    std::string name;
    std::string table;
    std::string text;
    std::string want;
  };
  for (const Case& c : std::vector<Case>{
           {"plain, every occurrence", "示例网\t本站", "示例网说：示例网", "本站说：本站"},
           {"plain keeps letter case", "Ad\tX", "Ad ad AD", "X ad AD"},
           {"in order, each on the last one's result", "a\tb\nb\tc", "ab", "cc"},
           {"regex with a group", "re:第(\\d+)篇\t第$1期", "第12篇与第3篇", "第12期与第3期"},
           {"regex without letter case", "re:ad\t", "Ad-AD-ad", "--"},
           {"regex over lines", "re:^<p>广告.*</p>\\n\t", "<p>正文</p>\n<p>广告位</p>\n<p>尾</p>",
            "<p>正文</p>\n<p>尾</p>"},
           {"a refused regex changes nothing", "re:(unclosed\tx\nb\tc", "(unclosed b",
            "(unclosed c"},
           {"a regex that matches nothing", "re:zzz\tx", "abc", "abc"},
           {"no pairs", "", "abc", "abc"},
       }) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(text::TextToUtf8(ApplyReplacements(Utf8ToText(c.text), Pairs(c.table))), c.want);
  }
}

TEST(Replacements, TheCutAppliesThemToTitleAndContentAfterTheRewrites) {
  Rules rules;
  rules.title_before = "<h1>";
  rules.title_after = "</h1>";
  rules.content_before = "<div>";
  rules.content_after = "</div>";
  rules.link_prefix = "http://s";
  rules.image_path = "<img src=\"/up";
  rules.image_replacement = "<img src=\"http://s/up";
  // The second pair sees the image rewrite's result.
  rules.replacements = Utf8ToText("示例网\t本站\nre:http://s/up/(\\w+)\\.jpg\thttp://cdn/$1.png");
  const Article article = CutArticle(
      rules, Utf8ToText("<h1>示例网快讯</h1><div>来自示例网<img src=\"/up/a.jpg\"></div>"));
  EXPECT_EQ(text::TextToUtf8(article.title), "本站快讯");
  EXPECT_EQ(text::TextToUtf8(article.content), "来自本站<img src=\"http://cdn/a.png\">");
}

}  // namespace
}  // namespace ferrowick::scrape
