// Which rows the posting holds back and why: the three mends (an error page
// or a failed download, an empty title, an empty content) whatever the rules
// say, then 最少字数, 不得包含 and 必须包含 from the run's rules.
#include "publish/skip_rules.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "text/codecs.h"

namespace ferrowick::publish {
namespace {

using text::Utf8ToText;

TEST(ContentLength, CharactersWithoutTagsAndSpaces) {
  struct Case {
    std::string content;
    int want;
  };
  for (const Case& c : std::vector<Case>{
           {"<p>你好 ab</p>", 4},
           {"\n<p>短讯一则。</p>\n", 5},
           {"<img src=\"a.jpg\" alt=\"图\">", 0},
           {"生僻字𠮷\t　x", 5},  // a four-byte character is one; a full-width space none
           {"", 0},
       }) {
    SCOPED_TRACE(c.content);
    EXPECT_EQ(ContentLength(Utf8ToText(c.content)), c.want);
  }
}

TEST(SkipReason, TheMendsFirstThenTheRunsRules) {
  struct Case {
    std::string name;
    ui::Article article;
    std::string min_length, must_contain, must_not_contain;  // UTF-8
    std::optional<std::string> want;
  };
  const auto fetched = [](const std::string& title, const std::string& content) {
    return ui::Article{.http_status = 200,
                       .outcome = "200 OK",
                       .fetch = ui::FetchOutcome::kFetched,
                       .title = Utf8ToText(title),
                       .content = Utf8ToText(content)};
  };
  ui::Article not_found = fetched("页面不存在", "<p>没有这个页面</p>");
  not_found.http_status = 404;
  not_found.outcome = "404 Not Found";
  not_found.fetch = ui::FetchOutcome::kPageError;
  ui::Article server_error = not_found;
  server_error.http_status = 500;
  ui::Article no_answer{.outcome = Utf8ToText("711 发送请求失败!"),
                        .fetch = ui::FetchOutcome::kDownloadFailed};
  // A row from the history knows no fetch outcome: its texts still count.
  const ui::Article unknown{.title = Utf8ToText("题"), .content = ""};
  const ui::Article good = fetched("快讯：本周新闻", "<p>本周的新闻很多。</p>");
  for (const Case& c : std::vector<Case>{
           {"a good row", good, "", "", "", std::nullopt},
           {"404", not_found, "", "", "", "页面 404"},
           {"500, whatever the rules", server_error, "0", "新闻", "", "页面 500"},
           {"no answer", no_answer, "", "", "", "下载失败"},
           {"empty title", fetched("", "<p>正文</p>"), "", "", "", "标题为空"},
           {"a title of spaces", fetched(" 　\t", "<p>正文</p>"), "", "", "", "标题为空"},
           {"empty content", fetched("题", "\r\n"), "", "", "", "内容为空"},
           {"empty content from the history", unknown, "", "", "", "内容为空"},
           {"shorter than 最少字数", good, "10", "", "", "字数 8 < 10"},
           {"as long as 最少字数", good, "8", "", "", std::nullopt},
           {"最少字数 0 is off", good, "0", "", "", std::nullopt},
           {"holds a word of 不得包含 in the content", good, "", "", "广告\n很多", "含有“很多”"},
           {"holds a word of 不得包含 in the title", good, "", "", "\n快讯\n", "含有“快讯”"},
           {"不得包含 ignores ASCII letter case", fetched("AD 一则", "<p>x</p>"), "", "", "ad",
            "含有“ad”"},
           {"holds one word of 必须包含", good, "", "体育\n新闻", "", std::nullopt},
           {"lacks every word of 必须包含", good, "", "体育\r\n财经", "", "不含“体育”、“财经”"},
           {"不得包含 before 必须包含", good, "", "体育", "新闻", "含有“新闻”"},
           {"empty lines are no words", good, "", "\n \n", "\n\n", std::nullopt},
       }) {
    SCOPED_TRACE(c.name);
    scrape::Rules rules;
    rules.min_length = Utf8ToText(c.min_length);
    rules.must_contain = Utf8ToText(c.must_contain);
    rules.must_not_contain = Utf8ToText(c.must_not_contain);
    const std::optional<text::Text> reason = SkipReason(c.article, rules);
    if (!c.want) {
      EXPECT_FALSE(reason) << text::TextToUtf8(*reason);
    } else {
      ASSERT_TRUE(reason);
      EXPECT_EQ(text::TextToUtf8(*reason), *c.want);
    }
  }
}

}  // namespace
}  // namespace ferrowick::publish
