// The extraction on crafted pages, one page per rule of the method: which
// block is the article, what of it is kept, and which title is taken.
#include "extract/article_extractor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "extract/page_builder.h"
#include "extract/title_finder.h"

namespace ferrowick::extract {
namespace {

using testing::kChinese;
using testing::kEnglish;
using testing::Page;
using testing::Paragraphs;

// One call of ExtractArticle and what its HTML must show. Both lists hold plain substrings looked
// up in article.content, so a string proves something only if it stands in one part of the page: a
// phrase of the article for kept, a phrase or address of another block for dropped. Neither order
// nor number of occurrences is checked.
struct ContentCase {
  const char* rule;
  std::string page;
  std::vector<std::string> kept;     // in the content's HTML
  std::vector<std::string> dropped;  // not in it
};

std::vector<ContentCase> ContentCases() {
  // In the Chinese case the rival blocks are sixty letters x and one label repeated nine times,
  // neither with a comma or stop, against four paragraphs full of them. In the sibling case "(3)"
  // stands in both parts, so it is "long overdue" and "second part" together that prove the join.
  return {
      {"the block with the most prose is the article",
       Page("<div class=\"x\">" + Paragraphs(kEnglish, 5) + "</div>"),
       {"(1)", "(5)", "long overdue"},
       {"Politics", "Another story", "Copyright"}},
      {"Chinese sentence marks are evidence of prose",
       Page("<div class=\"tags\" id=\"t\">" + std::string(60, 'x') + "</div><div class=\"x\">" +
            Paragraphs(kChinese, 4) + "</div><div class=\"y\"><p>" +
            "热门标签热门标签热门标签热门标签热门标签热门标签热门标签热门标签热门标签</p></div>"),
       {"市政府周二召开会议，", "(4)"},
       {"热门标签", "xxxx"}},
      {"a block of links is no article however long its texts",
       Page("<div class=\"x\">" + Paragraphs(kEnglish, 2) + "</div><div class=\"y\">" +
            [] {
              // The twelve linked paragraphs repeat the article's own sentence, six times as much
              // prose as its two paragraphs, so the amount of text or punctuation alone would pick
              // the wrong block. What differs is that all of it sits inside links.
              std::string links;
              // The sentence is the same in both blocks, so only the address can show which one
              // was taken: "/l3" belongs to the link with i = 3, and it would still be found if
              // the address were made absolute. The link texts carry no number in brackets, which
              // leaves "(1)" and "(2)" to the article.
              for (int i = 0; i < 12; ++i)
                links += "<p><a href=\"/l" + std::to_string(i) + "\">" + kEnglish + "</a></p>";
              return links;
            }() +
            "</div>"),
       {"(1)", "(2)"},
       {"/l3"}},
      {"prose inside a block named as comments is not the article",
       Page("<div class=\"article-body\">" + Paragraphs(kEnglish, 2) +
            "</div><div class=\"comments\"><div class=\"content\">" +
            Paragraphs("I disagree with the council, and so do my neighbours, who have "
                       "written to the mayor, the paper and the minister about it.",
                       8) +
            "</div></div>"),
       {"(2)", "long overdue"},
       {"neighbours"}},
      {"siblings that continue the article join it",
       Page("<div class=\"story\"><div class=\"part\">" + Paragraphs(kEnglish, 3) +
            "</div><div class=\"ad\"><a href=\"/buy\">Buy now</a></div><div class=\"part\">" +
            Paragraphs("A second part follows, with more on the bridge, its builders, its "
                       "money and its many critics.",
                       3) +
            "</div></div>"),
       {"long overdue", "second part", "(3)"},
       {"Buy now"}},
      {"scripts, styles, forms, frames and hidden blocks are dropped",
       Page("<div class=\"x\">" + Paragraphs(kEnglish, 3) +
            "<script>var secret = 1;</script><style>p{color:red}</style>"
            "<form><p>Sign up for the letter, it is free, weekly and short.</p><input "
            "name=\"e\"></form><iframe src=\"/frame\"></iframe>"
            "<div style=\"display: none\">Hidden words that nobody sees.</div>"
            "<p hidden>Also hidden, with a comma, and a stop.</p></div>"),
       {"(3)"},
       {"secret", "color:red", "Sign up", "/frame", "Hidden words", "Also hidden"}},
      {"share bars, related lists and short link blocks are dropped",
       Page(
           "<div class=\"x\">" + Paragraphs(kEnglish, 3) +
           "<div class=\"share-bar\"><a href=\"/fb\">Facebook</a> <a href=\"/tw\">Twitter</a></div>"
           "<ul class=\"related\"><li><a href=\"/r1\">Related one</a></li><li><a "
           "href=\"/r2\">Related two</a></li></ul>"
           "<div class=\"more\"><a href=\"/m1\">More news</a> <a href=\"/m2\">Even more</a></div>"
           "<p>See also: <a href=\"/see\">the earlier story about the old bridge</a></p></div>"),
       {"(3)"},
       {"Facebook", "Related one", "More news", "earlier story"}},
      {"headings, lists, quotes, pre, tables, figures, emphasis and links are kept",
       Page("<div class=\"x\">" + Paragraphs(kEnglish, 2) +
            "<h2>What comes next</h2><ul><li>First, a survey of the ground, of the river and "
            "of the banks.</li><li>Then, a design.</li></ul><blockquote>We need it, and we "
            "need it now.</blockquote><pre>cost = 12,000,000</pre>"
            "<table><tr><th>Year</th><td>2027</td></tr></table>"
            "<figure><img data-src=\"/img/bridge.jpg\" src=\"/blank.gif\" alt=\"The bridge\">"
            "<figcaption>The old bridge, in 1950.</figcaption></figure>"
            "<p>It is <em>urgent</em>, <strong>very</strong> urgent, says <a "
            "href=\"../people/mayor.html\">the mayor</a>, and everyone agrees.</p></div>"),
       {"<h2>What comes next</h2>", "<li>Then, a design.</li>", "<blockquote>",
        "<pre>cost = 12,000,000</pre>", "<th>Year</th>", "<td>2027</td>",
        "<img src=\"http://news.example/img/bridge.jpg\" alt=\"The bridge\">",
        "<figcaption>The old bridge, in 1950.</figcaption>", "<em>urgent</em>",
        "<strong>very</strong>", "<a href=\"http://news.example/people/mayor.html\">the mayor</a>"},
       {"blank.gif"}},
  };
}

// Each rule runs on a fresh page with the same address, so cases can be added or reordered freely.
TEST(ArticleExtractor, FindsAndCleansTheArticle) {
  for (const ContentCase& c : ContentCases()) {
    // Names the rule in every failure below, which would otherwise show just the loop's line.
    SCOPED_TRACE(c.rule);
    const ExtractedArticle article = ExtractArticle(c.page, "http://news.example/city/a.html");
    // EXPECT rather than ASSERT, so one run reports every missing or left-over string of a case,
    // each with the content that was produced.
    for (const std::string& kept : c.kept)
      EXPECT_NE(article.content.find(kept), std::string::npos) << kept << "\n" << article.content;
    for (const std::string& dropped : c.dropped)
      EXPECT_EQ(article.content.find(dropped), std::string::npos) << dropped << "\n"
                                                                  << article.content;
  }
}

// Pins the exact layout of the text: a blank line between blocks, a single newline for <br>, runs
// of spaces reduced to one, entities decoded and nothing after the last block.
TEST(ArticleExtractor, GivesThePlainTextOneParagraphABlock) {
  const ExtractedArticle article =
      ExtractArticle(Page("<div class=\"x\">" + Paragraphs(kEnglish, 3) +
                          "<p>Line one<br>line   two &amp; more, with a comma.</p></div>"),
                     "");
  // Paragraphs ends each paragraph with a newline in the source, and the whole-string comparison
  // shows that this adds no further blank lines.
  EXPECT_EQ(article.text, kEnglish + " (1)\n\n" + kEnglish + " (2)\n\n" + kEnglish +
                              " (3)\n\nLine one\nline two & more, with a comma.");
}

// The title is compared whole, unlike the substrings of ContentCase, so a leftover site name or a
// doubled space fails the case.
struct TitleCase {
  const char* rule;
  std::string page;
  std::string title;
};

// The cases go down the order of preference, and the first two pages also hold the weaker sources,
// so a title taken from the wrong one shows up as a different string.
TEST(ArticleExtractor, TakesTheTitle) {
  // One body for all cases, without a heading of its own, so that just the headings and the head
  // differ between them.
  const std::string body = "<div class=\"x\">" + Paragraphs(kEnglish, 3) + "</div>";
  // The og:title has two spaces after "Bridge" and must come out with one. In the second case "The
  // Daily" is the first h1 of the page but loses to the h1 that shares a div with the article.
  const std::vector<TitleCase> cases = {
      {"og:title first",
       Page("<h1>Heading</h1>" + body,
            "<meta property=\"og:title\" content=\"Bridge  plan agreed\"><title>T - S</title>"),
       "Bridge plan agreed"},
      {"then the h1 nearest the content",
       Page("<h1>The Daily</h1><div><h1>Bridge plan agreed</h1>" + body + "</div>",
            "<title>Other - The Daily</title>"),
       "Bridge plan agreed"},
      {"then the page title without the site name",
       Page(body, "<title>Bridge plan agreed - The Daily</title>"), "Bridge plan agreed"},
      {"a Chinese page title without the site name",
       Page(body, "<title>大桥方案获通过_新闻中心_示例网</title>"), "大桥方案获通过"},
  };
  for (const TitleCase& c : cases) {
    SCOPED_TRACE(c.rule);
    EXPECT_EQ(ExtractArticle(c.page, "").title, c.title);
  }
}

// Here the h1 lies inside the article's own block, where keeping the block whole would show the
// title twice. The page has no og:title or title element, so the heading is the one source left.
TEST(ArticleExtractor, LeavesTheTitleHeadingOutOfTheContent) {
  const ExtractedArticle article =
      ExtractArticle(Page("<div class=\"x\"><h1>Bridge plan agreed</h1>" + Paragraphs(kEnglish, 3) +
                          "<h2>Cost</h2>" + Paragraphs(kEnglish, 1) + "</div>"),
                     "");
  // Checked along with the content, since a heading that was removed but not taken as the title
  // would be lost. The h2 must stay, so the removal is limited to the title's heading.
  EXPECT_EQ(article.title, "Bridge plan agreed");
  EXPECT_EQ(article.content.find("Bridge plan agreed"), std::string::npos) << article.content;
  EXPECT_NE(article.content.find("<h2>Cost</h2>"), std::string::npos) << article.content;
}

// Calls the title finder directly. "The Daily | Rain in Spain falls mainly" splits into 9 and 26
// characters and the second piece wins, so the position of the site name does not matter.
TEST(ArticleExtractor, CutSiteNameTakesTheLongestPiece) {
  // In the underscore case the first two pieces have four characters each, and the earlier one is
  // kept. The hyphen of "Well-known" has no spaces around it and must not split, or "known" would
  // win. The bytes E2 80 94 are a long dash in UTF-8; the space after them also ends the hex
  // escape, which would swallow a following hex digit.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Rain in Spain - The Daily", "Rain in Spain"},
      {"The Daily | Rain in Spain falls mainly", "Rain in Spain falls mainly"},
      {"Rain in Spain \xE2\x80\x94 Daily", "Rain in Spain"},
      {"今日要闻_新闻中心_新浪网", "今日要闻"},
      {"No separator here", "No separator here"},
      {"Well-known - Site", "Well-known"},
  };
  for (const auto& [title, cut] : cases) EXPECT_EQ(CutSiteName(title), cut) << title;
}

TEST(ArticleExtractor, EmptyAndBrokenPagesGiveNoArticle) {
  // The length 4 keeps the two leading null bytes in the string; without it the constructor would
  // stop at the first one and repeat the empty case.
  for (const std::string page :
       {std::string(), std::string("<html>"), std::string("\0\0<p", 4), std::string("<!--")}) {
    const ExtractedArticle article = ExtractArticle(page, "");
    // Spaces and newlines are accepted as no text. Title and content are left unchecked here.
    EXPECT_EQ(article.text.find_first_not_of(" \n"), std::string::npos) << article.text;
  }
}

}  // namespace
}  // namespace ferrowick::extract
