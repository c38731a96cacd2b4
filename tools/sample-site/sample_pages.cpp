// The pages of the sample source site, built as UTF-8 and served either as
// UTF-8 or converted to GBK.
#include <unicode/ucnv.h>

#include <string>
#include <vector>

#include "sample_site.h"

namespace ferrowick::sample_site {
namespace {

// UTF-8 to GBK through ICU; a character GBK lacks becomes GBK's substitute.
std::string Utf8ToGbk(const std::string& utf8) {
  UErrorCode status = U_ZERO_ERROR;
  int32_t size = ucnv_convert("GBK", "UTF-8", nullptr, 0, utf8.data(),
                              static_cast<int32_t>(utf8.size()), &status);
  if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return utf8;
  std::string out(static_cast<std::size_t>(size), '\0');
  status = U_ZERO_ERROR;
  ucnv_convert("GBK", "UTF-8", out.data(), size, utf8.data(), static_cast<int32_t>(utf8.size()),
               &status);
  return U_FAILURE(status) ? utf8 : out;
}

}  // namespace

std::string ToGbk(const std::string& utf8) { return Utf8ToGbk(utf8); }

namespace {

std::string Head(const char* charset, const std::string& title) {
  return std::string("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"") + charset +
         "\">\n<title>" + title + " - 示例新闻网</title>\n</head>\n<body>\n" +
         "<div class=\"header\"><a href=\"/news/list.html\">新闻列表</a></div>\n";
}

// The padding paragraphs that bring an article page near its size.
std::string Padding(std::size_t have, std::size_t want) {
  std::string out;
  for (int k = 1; have + out.size() < want; ++k) {
    out += "<p>第" + std::to_string(k) +
           "段：采集程序按规则截取标题与正文，图片与附件地址随后补齐。</p>\n";
  }
  return out;
}

// The content block up to the point where a nested div would start.
std::string ContentStart(int id) {
  const std::string n = std::to_string(id);
  std::string out = "\n<p>这是第" + n + "篇示例文章的正文。";
  if (id == kOutsideGbkArticle) out += "生僻字𠮷、𩸽与表情😀都应原样保留。";
  out += "</p>\n";
  // Every fourth article writes its image tag in capitals.
  out += id % 4 == 0
             ? "<p><IMG SRC=\"/uploads/2026/12/photo-" + n + ".jpg\" alt=\"图" + n + "\"></p>\n"
             : "<p><img src=\"/uploads/2026/12/photo-" + n + ".jpg\" alt=\"图" + n + "\"></p>\n";
  out += "<p>附件：<a href=\"/plus/download.php?open=0&aid=" + n + "\">下载</a> " +
         "<a href=\"/Plus/Download.PHP?open=1&aid=" + n + "\">镜像下载</a></p>\n";
  return out;
}

// Every third article holds a nested div, where the default markers cut.
bool HasNestedDiv(int id) { return id % 3 == 0; }

std::string ArticleUtf8(int id, const SiteOptions& options) {
  const std::string title = ArticleTitle(id);
  std::string page = Head(IsGbkArticle(id) ? "gbk" : "utf-8", title);
  page += "<div class=\"main\">\n<h1 class=\"article-title\">" + title + "</h1>\n";
  page += "<div class=\"info\">发布时间：2026-12-01 作者：编辑部</div>\n";
  page += "<div class=\"article-content\">" + ContentStart(id);
  const std::string tail =
      HasNestedDiv(id) ? "<div class=\"note\">编者按：本文仅供测试。</div>\n<p>正文结束。</p>\n"
                       : "<p>正文结束。</p>\n";
  const std::string end =
      "</div>\n<div class=\"footer\">版权所有 示例新闻网</div>\n</div>\n</body>\n</html>\n";
  page += Padding(page.size() + tail.size() + end.size(), options.article_bytes);
  page += tail + end;
  return page;
}

// The UTF-8 text of article `id` as it is served. A Chinese character takes two
// bytes in GBK but three in UTF-8, so a GBK page is padded further in UTF-8 to
// come near the size asked for once converted.
std::string ServedUtf8(int id, const SiteOptions& options) {
  std::string page = ArticleUtf8(id, options);
  if (!IsGbkArticle(id)) return page;
  const std::size_t gbk_size = Utf8ToGbk(page).size();
  if (gbk_size == 0 || gbk_size >= options.article_bytes) return page;
  SiteOptions wider = options;
  wider.article_bytes = options.article_bytes * page.size() / gbk_size;
  return ArticleUtf8(id, wider);
}

}  // namespace

std::string ArticleTitle(int id) {
  if (id == kOutsideGbkArticle) return "生僻字𠮷与表情😀：第2篇";
  return "示例新闻：采集测试第" + std::to_string(id) + "篇";
}

std::string ArticlePath(int id) { return "/news/article-" + std::to_string(id) + ".html"; }

std::string ArticleContent(int id, const SiteOptions& options) {
  const std::string page = ServedUtf8(id, options);
  const std::string before = "<div class=\"article-content\">";
  std::size_t start = page.find(before) + before.size();
  return page.substr(start, page.find("</div>", start) - start);
}

std::string ArticlePage(int id, const SiteOptions& options) {
  const std::string page = ServedUtf8(id, options);
  return IsGbkArticle(id) ? Utf8ToGbk(page) : page;
}

std::string ListPage(int page, const SiteOptions& options) {
  std::string out = Head("utf-8", "新闻列表 第" + std::to_string(page) + "页");
  out += "<ul class=\"list\">\n";
  const int first = (page - 1) * options.articles_per_page + 1;
  for (int id = first; id < first + options.articles_per_page; ++id) {
    out += "<li><a href=\"" + ArticlePath(id) + "\" target=\"_blank\">" + ArticleTitle(id) +
           "</a><span>2026-12-01</span></li>\n";
  }
  out += "</ul>\n<div class=\"pages\">";
  for (int p = 1; p <= options.list_pages; ++p) {
    out += "<a href=\"/news/list-" + std::to_string(p) + ".html\">" + std::to_string(p) + "</a> ";
  }
  out += "</div>\n</body>\n</html>\n";
  return out;
}

}  // namespace ferrowick::sample_site
