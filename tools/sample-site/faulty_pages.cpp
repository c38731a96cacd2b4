// The faulty corner of the sample site: a list page whose links lead to a
// good article, a "page not found" answer, a page without the content
// marker, two articles of one title and a short one, all UTF-8.
#include <string>

#include "sample_site.h"

namespace ferrowick::sample_site {
namespace {

std::string Page(const std::string& title, const std::string& body) {
  return "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>" + title +
         " - 示例新闻网</title>\n</head>\n<body>\n<div class=\"main\">\n" + body +
         "<div class=\"footer\">版权所有 示例新闻网</div>\n</div>\n</body>\n</html>\n";
}

}  // namespace

std::string FaultyTitle(int id) {
  switch (id) {
    case kFaultyGoodArticle:
      return "示例新闻：完好的文章";
    case kFaultyMissingArticle:
      return "页面不存在";
    case kFaultyNoContentArticle:
      return "缺少正文标记的文章";
    case kFaultySameTitleFirst:
    case kFaultySameTitleSecond:
      return "同名文章：本周快讯";
    case kFaultyShortArticle:
      return "短讯";
    default:
      return {};
  }
}

std::string FaultyContent(int id) {
  switch (id) {
    case kFaultyGoodArticle:
      return "\n<p>这是一篇完好的示例文章，来自示例新闻网。正文有足够的字数，"
             "标题与正文都在规则的标记之间，可以原样发布到博客。</p>\n"
             "<p>第二段：示例新闻网的编辑部每周整理一次本站新闻。</p>\n";
    case kFaultyMissingArticle:
      return "\n<p>您访问的页面不存在或已被删除。</p>\n";
    case kFaultySameTitleFirst:
      return "\n<p>第一篇同名文章：本站广告位招租，欢迎联系示例新闻网。</p>\n";
    case kFaultySameTitleSecond:
      return "\n<p>第二篇同名文章，正文与第一篇不同。</p>\n";
    case kFaultyShortArticle:
      return "\n<p>短讯一则。</p>\n";
    default:
      return {};
  }
}

std::string FaultyArticlePath(int id) {
  return std::string(kFaultyFolder) + "article-" + std::to_string(id) + ".html";
}

std::string FaultyListPage() {
  std::string items;
  for (int id = 1; id <= kFaultyArticles; ++id) {
    items += "<li><a href=\"" + FaultyArticlePath(id) + "\">" + FaultyTitle(id) + "</a></li>\n";
  }
  return Page("有问题的文章", "<ul class=\"list\">\n" + items + "</ul>\n");
}

std::string FaultyArticlePage(int id) {
  std::string body = "<h1 class=\"article-title\">" + FaultyTitle(id) + "</h1>\n";
  body += "<div class=\"info\">发布时间：2026-12-01 作者：编辑部</div>\n";
  if (id == kFaultyNoContentArticle) {
    // The text stands in a block of another class: the content marker is not there.
    body += "<div class=\"story\">\n<p>这篇文章的正文换了标记。</p>\n</div>\n";
  } else {
    body += "<div class=\"article-content\">" + FaultyContent(id) + "</div>\n";
  }
  return Page(FaultyTitle(id), body);
}

}  // namespace ferrowick::sample_site
