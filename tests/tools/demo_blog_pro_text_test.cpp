// The text rules of the demo blog's emlog pro mode on their own: the
// Markdown rendering of stored content, the article list's removal of
// bracketed text, the cover taken from the content, tag names, and the
// JSON escapes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "demo-blog/pro_text.h"

namespace ferrowick::demo_blog {
namespace {

TEST(ProText, RendersStoredContentAsTheBlogsRendererDoes) {
  struct Case {
    std::string stored, rendered;
  };
  const std::vector<Case> cases = {
      {"这是一篇演示文章", "<p>这是一篇演示文章</p>"},
      {"<p>a</p>\n<p>b</p>", "<p>a</p>\n<p>b</p>"},
      {"one\ntwo", "<p>one<br />\ntwo</p>"},
      {"a **bold** and **more** b", "<p>a <strong>bold</strong> and <strong>more</strong> b</p>"},
      {"an ** open one", "<p>an ** open one</p>"},
      {"text\n\n    code <b>\n    more",
       "<p>text</p>\n<pre><code>code &lt;b&gt;\nmore</code></pre>"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    EXPECT_EQ(RenderMarkdown(c.stored), c.rendered);
  }
}

TEST(ProText, RemovesBracketedTextWithinALine) {
  EXPECT_EQ(RemoveBracketed("<p>[token] is kept [x]</p>"), "<p> is kept </p>");
  EXPECT_EQ(RemoveBracketed("a [b\nc] d"), "a [b\nc] d");
  EXPECT_EQ(RemoveBracketed("[[x] y]"), " y]");
  // A long text of opening brackets only is kept whole.
  const std::string open(200000, '[');
  EXPECT_EQ(RemoveBracketed(open), open);
}

TEST(ProText, TakesTheFirstImageForTheCover) {
  EXPECT_EQ(FirstImage("<p>x</p><IMG alt=\"a\" src='http://h/1.png'> ![m](http://h/2.png)"),
            "http://h/1.png");
  EXPECT_EQ(FirstImage("![m](http://h/2.png \"t\") <img src=\"http://h/1.png\">"),
            "http://h/2.png");
  EXPECT_EQ(FirstImage("<img alt=x> no image"), "");
}

TEST(ProText, SplitsTagsAsTheBlogDoes) {
  EXPECT_EQ(SplitTags("tech,新闻，api"), (std::vector<std::string>{"tech", "新闻", "api"}));
  EXPECT_EQ(SplitTags("O'Reilly,[token],<b>html</b>, tech ,,"),
            (std::vector<std::string>{"O'Reilly", "[token]", "html", "tech"}));
}

TEST(ProText, EscapesJsonAsPhpDoes) {
  EXPECT_EQ(PhpJsonString("a/b \"q\" \\ 中😀\n\x01"), "\"a\\/b \\\"q\\\" \\\\ 中😀\\n\\u0001\"");
  EXPECT_EQ(PhpUrlencode("emoji😀 a'b"), "emoji%F0%9F%98%80+a%27b");
}

TEST(ProText, ChecksUtf8AsAStrictUtf8mb4DatabaseDoes) {
  EXPECT_TRUE(IsUtf8("plain 中 😀 𠀀"));
  EXPECT_EQ(Utf8ErrorAt("caf\xE9"), 3u);
  EXPECT_EQ(Utf8ErrorAt("\xED\xA0\x80"), 0u);  // a surrogate
  EXPECT_EQ(Utf8ErrorAt("\xC0\x80"), 0u);      // an overlong form
  EXPECT_EQ(Utf8Length("题😀a"), 3u);
}

}  // namespace
}  // namespace ferrowick::demo_blog
