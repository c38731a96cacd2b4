// The site's block-layout section under /blocks/: pages in the shape real
// article sites have, which no marker pair cuts whole. The list page links its
// articles relatively below a <base href>, protocol-relatively and with a
// query, once twice and once to another host; each article's content sits in
// a <div> holding more <div>s (a picture box with a lazily loaded image, a
// share bar, an ad slot) and a script.
#include <string>

#include "sample_site.h"

namespace ferrowick::sample_site {

std::string BlockArticleTitle(int id) { return "区块文章" + std::to_string(id) + "：嵌套的版面"; }

std::string BlockListPage(const std::string& host) {
  return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">"
         "<base href=\"/blocks/posts/\"><title>区块列表</title></head><body>\n"
         "<div class=\"nav\"><a href=\"/news/list.html\">新闻</a></div>\n"
         "<ul class=\"posts\">\n"
         "<li><a class=\"t\" href=\"a-1.html\">一</a></li>\n"
         "<li><a class=\"t\" href=\"//" +
         host +
         "/blocks/posts/a-2.html\">二</a></li>\n"
         "<li><a class=\"t\" href=\"../posts/a-3.html?from=list#top\">三</a></li>\n"
         "<li><a class=\"t\" href=\" a-1.html#comments\">一again</a></li>\n"
         "<li><a class=\"t\" href=\"http://other.invalid/blocks/posts/a-9.html\">外站</a></li>\n"
         "</ul>\n<div class=\"footer\"><a href=\"/about.html\">关于</a></div>\n"
         "</body></html>\n";
}

std::string BlockArticlePage(int id) {
  const std::string n = std::to_string(id);
  return "<!DOCTYPE html>\n<html><head><meta charset=\"" +
         std::string(IsGbkArticle(id) ? "gbk" : "utf-8") + "\"><title>" + BlockArticleTitle(id) +
         "</title></head><body>\n"
         "<div class=\"top\"><h1 class=\"headline\">" +
         BlockArticleTitle(id) +
         "</h1></div>\n"
         "<div id=\"article\" class=\"entry\">\n"
         "<div class=\"pic\"><img src=\"/static/blank.gif\" data-original=\"../img/" +
         n + ".jpg\" alt=\"图" + n +
         "\"></div>\n"
         "<p>第一段，文章" +
         n +
         "的正文。</p>\n"
         "<div class=\"share\">分享到微博</div>\n"
         "<script>var ad = 1;</script>\n"
         "<p>第二段<a href=\"b-" +
         n + ".html\">下一篇</a>，附件<a href=\"/plus/download.php?aid=" + n +
         "\">下载</a>。</p>\n"
         "<div class=\"ad\"><div>广告</div></div>\n"
         "</div>\n<div class=\"comments\">评论</div>\n</body></html>\n";
}

std::string BlockArticleContent(int id, const std::string& root) {
  const std::string n = std::to_string(id);
  return "\n<div class=\"pic\"><img src=\"" + root + "/blocks/img/" + n +
         ".jpg\" data-original=\"../img/" + n + ".jpg\" alt=\"图" + n +
         "\"></div>\n"
         "<p>第一段，文章" +
         n +
         "的正文。</p>\n\n\n"
         "<p>第二段<a href=\"" +
         root + "/blocks/posts/b-" + n + ".html\">下一篇</a>，附件<a href=\"" + root +
         "/plus/download.php?aid=" + n + "\">下载</a>。</p>\n\n";
}

}  // namespace ferrowick::sample_site
