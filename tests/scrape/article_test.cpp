/*
 * Checks the text work done on a downloaded article page: giving site-relative download and image
 * addresses their host, and cutting the title and content out between markers. The two rewriters
 * are run alone on literal strings first. CutArticle then runs on whole pages with rules read from
 * a memory window, which supplies default markers plus the fields a test sets. Those pages show
 * both rewrites reaching the returned content, and what comes back when a marker is not found.
 */
#include "scrape/article.h"
#include "account/rule_form.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "support/memory_window.h"

namespace ferrowick::scrape {
namespace {

std::string Repeat(const std::string& piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

// The twelve-piece case pins the limit: the first ten pieces gain the prefix and the last two stay
// as they were. The final case is one letter short of the path, so a partial match must change
// nothing.
TEST(RewriteDownloads, FirstTenInAnyCase) {
  struct Case {
    std::string content;
    std::string want;
  };
  const std::string p = "http://s";
  for (const Case& c : std::initializer_list<Case>{
           {"<a href=\"/plus/download.php?aid=1\">",
            "<a href=\"http://s/plus/download.php?aid=1\">"},
           {"/PLUS/Download.PHP", "http://s/plus/download.php"},  // case ignored, new text as given
           {Repeat("/plus/download.php|", 12),
            Repeat("http://s/plus/download.php|", 10) + Repeat("/plus/download.php|", 2)},
           {"/plus/download.ph", "/plus/download.ph"},
       }) {
    SCOPED_TRACE(c.content);
    EXPECT_EQ(RewriteDownloads(c.content, p), c.want);
  }
}

// Fifteen tags go in and all fifteen change, so the limit of ten for download links does not hold
// here. The text put in is fixed, which is why /Uploads comes out as /uploads. An image under
// /static does not match and stays.
TEST(RewriteImages, EveryOccurrenceInAnyCase) {
  const std::string from = "<img src=\"/uploads";
  const std::string to = "<img src=\"http://s/uploads";
  EXPECT_EQ(RewriteImages("<IMG SRC=\"/uploads/a.jpg\"><img src=\"/Uploads/b.jpg\">", from, to),
            "<img src=\"http://s/uploads/a.jpg\"><img src=\"http://s/uploads/b.jpg\">");
  EXPECT_EQ(RewriteImages(Repeat("<img src=\"/uploads/x\">", 15), from, to),
            Repeat("<img src=\"http://s/uploads/x\">", 15));
  EXPECT_EQ(RewriteImages("<img src=\"/static/a.jpg\">", from, to), "<img src=\"/static/a.jpg\">");
}

TEST(CutArticle, DefaultMarkersCutAtTheFirstInnerDivAndRewrite) {
  testing::MemoryWindow window;  // default markers
  window.SetFieldText(ui::kFieldLinkPrefix, "http://s");
  window.SetFieldText(ui::kFieldImageReplacement, "<img src=\"http://s/uploads");
  const std::string page =
      "<h1 class=\"article-title\">A title</h1><div class=\"article-content\">"
      "<img src=\"/uploads/1.jpg\"><a href=\"/Plus/download.php?aid=2\">x</a>"
      "<div class=\"note\">note</div>tail</div>";
  const Article article = CutArticle(account::ReadRulesFrom(window), page);
  EXPECT_EQ(article.title, "A title");
  // The content ends at the first closing div, which is the one of the inner note, so the note is
  // left unclosed and the tail is lost.
  EXPECT_EQ(article.content,
            "<img src=\"http://s/uploads/1.jpg\"><a href=\"http://s/plus/download.php?aid=2\">x</a>"
            "<div class=\"note\">note");
}

// Title and content are cut independently: a page lacking one still yields the other. An opening
// marker without its closing one counts as missing, so the unclosed heading gives an empty title,
// not the rest of the page.
TEST(CutArticle, MissingMarkersGiveEmptyParts) {
  testing::MemoryWindow window;
  struct Case {
    std::string page;
    std::string title, content;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"", "", ""},  // a failed download
           {"<h1 class=\"article-title\">T</h1>no content block", "T", ""},
           {"<div class=\"article-content\">C</div>no title", "", "C"},
           {"<h1 class=\"article-title\">never closed", "", ""},
       }) {
    SCOPED_TRACE(c.page);
    const Article article = CutArticle(account::ReadRulesFrom(window), c.page);
    EXPECT_EQ(article.title, c.title);
    EXPECT_EQ(article.content, c.content);
  }
}

}  // namespace
}  // namespace ferrowick::scrape
