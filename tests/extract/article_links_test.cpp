// The article links of crafted list pages and of the sample site's list
// pages: exactly the articles, in page order, no navigation, pagination,
// sidebar or footer link.
#include "extract/article_links.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sample_site.h"

namespace ferrowick::extract {
namespace {

// Puts `list` in the main block together with the pagination, so the finder has to part the two
// inside one container. The sidebar is a real list with title-like texts, which makes it the
// strongest rival. `head` is there for a base element.
std::string ListPage(const std::string& list, const std::string& head = "") {
  return "<html><head>" + head +
         "</head><body><div class=\"nav\"><a href=\"/\">首页</a> <a href=\"/news/\">新闻</a> "
         "<a href=\"/sport/\">体育</a></div>"
         "<div class=\"main\">" +
         list +
         "<div class=\"pages\"><a href=\"/news/list-1.html\">1</a> <a "
         "href=\"/news/list-2.html\">2</a> <a href=\"/news/list-2.html\">下一页</a></div></div>"
         "<div class=\"side\"><h3>热门</h3><ul><li><a "
         "href=\"/hot/a.html\">热门文章一的标题在这里</a>"
         "</li><li><a href=\"/hot/b.html\">热门文章二的标题在这里</a></li></ul></div>"
         "<div class=\"footer\"><a href=\"/about.html\">关于我们</a> <a "
         "href=\"/contact.html\">联系我们的编辑部</a></div></body></html>";
}

// Builds a list whose items each link the same address twice, first around an image without text
// and then around the title, so a finder that does not merge repeats fails. With an empty host the
// addresses are relative to the site's root.
std::string Items(int count, const std::string& host = "") {
  std::string out = "<ul class=\"news-list\">";
  for (int i = 1; i <= count; ++i) {
    // Starting at 101 keeps the numbers at three digits up to 899 items; Expected counts the same
    // way and must change with it.
    const std::string n = std::to_string(100 + i);
    // The first item has an extra class, so items cannot be grouped by an identical class
    // attribute. The day is i % 9 + 1, which stays a single digit behind the fixed 0: item 8 gives
    // 09 and item 9 gives 01.
    out += "<li class=\"" + std::string(i == 1 ? "item first" : "item") + "\"><a href=\"" + host +
           "/news/2026/12/" + n + ".html\"><img src=\"/t/" + n + ".jpg\"></a><a href=\"" + host +
           "/news/2026/12/" + n + ".html\">第" + n + "号新闻的标题写在这里</a><span>2026-12-0" +
           std::to_string(i % 9 + 1) + "</span></li>";
  }
  return out + "</ul>";
}

// The addresses for Items(count) in order, one per item although each item has two links:
// Expected(3) ends in 101.html, 102.html and 103.html.
std::vector<std::string> Expected(int count, const std::string& root = "http://site.example") {
  std::vector<std::string> out;
  for (int i = 1; i <= count; ++i)
    out.push_back(root + "/news/2026/12/" + std::to_string(100 + i) + ".html");
  return out;
}

TEST(ArticleLinks, TakesTheListOfArticlesAlone) {
  struct Case {
    const char* what;
    std::string page;
    std::vector<std::string> links;
  };
  // In the third case six links to the other host stand before three of the site's own, with the
  // same paths, so only the host tells them apart and the bigger list must lose. In the last, the
  // base element outranks the page's address: "2026/1.html" resolves under /archive/ and not under
  // /news/.
  const std::vector<Case> cases = {
      {"a list among navigation, pagination, sidebar and footer", ListPage(Items(5)), Expected(5)},
      {"a short list still beats the longer-texted sidebar", ListPage(Items(3)), Expected(3)},
      {"links to another host do not count", ListPage(Items(6, "http://other.example") + Items(3)),
       Expected(3)},
      {"relative addresses resolve against the base",
       ListPage("<ul class=\"l\"><li><a href=\"2026/1.html\">第一条新闻的标题写在这里</a></li>"
                "<li><a href=\"2026/2.html\">第二条新闻的标题写在这里</a></li></ul>",
                "<base href=\"http://site.example/archive/\">"),
       {"http://site.example/archive/2026/1.html", "http://site.example/archive/2026/2.html"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Comparing whole vectors also catches a repeated link, an extra one or a wrong order.
    EXPECT_EQ(FindArticleLinks(c.page, "http://site.example/news/list.html"), c.links);
  }
}

// No server is started: the pages are made in memory, and the address with port 1 serves to
// resolve their links.
TEST(ArticleLinks, FindsTheSampleSitesArticles) {
  sample_site::SiteOptions options;
  options.list_pages = 3;
  // One article a page is the hard case, as the list then has no second article to show a pattern.
  for (int per_page : {1, 4}) {
    options.articles_per_page = per_page;
    for (int page = 1; page <= 3; ++page) {
      std::vector<std::string> want;
      // Article ids run on across the pages: with 4 a page, page 2 holds 5 to 8. The path's first
      // character is cut off because the address before it already ends in a slash.
      for (int id = (page - 1) * per_page + 1; id <= page * per_page; ++id)
        want.push_back("http://127.0.0.1:1/" + sample_site::ArticlePath(id).substr(1));
      EXPECT_EQ(FindArticleLinks(sample_site::ListPage(page, options),
                                 "http://127.0.0.1:1/news/list-" + std::to_string(page) + ".html"),
                want)
          << per_page << " a page, page " << page;
    }
  }
}

// The input is three pages' HTML in one string, so the articles lie in three separate lists.
// Taking just the best list would give three links where nine are wanted.
TEST(ArticleLinks, FindsTheArticlesOfListPagesJoinedOneAfterTheOther) {
  sample_site::SiteOptions options;
  options.list_pages = 3;
  options.articles_per_page = 3;
  std::string joined;
  std::vector<std::string> want;
  for (int page = 1; page <= 3; ++page) joined += sample_site::ListPage(page, options);
  for (int id = 1; id <= 9; ++id)
    want.push_back("http://127.0.0.1:1" + sample_site::ArticlePath(id));
  EXPECT_EQ(FindArticleLinks(joined, "http://127.0.0.1:1/news/list.html"), want);
}

// Covers a page without links, one whose only link texts are bare numbers as in pagination, and
// empty input with an empty address. Each must give an empty list.
TEST(ArticleLinks, APageWithoutArticleLinksGivesNone) {
  EXPECT_TRUE(FindArticleLinks("<p>no links</p>", "http://a.example/").empty());
  EXPECT_TRUE(
      FindArticleLinks("<a href=\"/1\">1</a><a href=\"/2\">2</a>", "http://a.example/").empty());
  EXPECT_TRUE(FindArticleLinks("", "").empty());
}

}  // namespace
}  // namespace ferrowick::extract
