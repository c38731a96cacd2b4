#include "extract/article_extractor.h"

#include "extract/address.h"
#include "extract/content_finder.h"
#include "extract/content_writer.h"
#include "extract/page_stats.h"
#include "extract/title_finder.h"
#include "html/document.h"

namespace ferrowick::extract {

ExtractedArticle ExtractArticle(xmlDoc* doc, std::string_view address) {
  ExtractedArticle article;
  if (doc == nullptr) return article;
  PageStats stats(xmlDocGetRootElement(doc));
  const ContentChoice choice = FindContent(stats);
  const xmlNode* heading = nullptr;
  article.title = FindTitle(doc, stats, choice.top, &heading);
  article.title_element = heading;
  if (choice.top < 0) return article;
  article.content_element = stats.nodes[choice.top].node;
  WrittenContent written =
      WriteContent(stats, choice.parts, BaseAddress(doc, address), article.title);
  article.content = std::move(written.html);
  article.text = std::move(written.text);
  return article;
}

ExtractedArticle ExtractArticle(std::string_view utf8_page, std::string_view address) {
  const html::Document page = html::Document::FromUtf8(utf8_page);
  return ExtractArticle(page.Doc(), address);
}

}  // namespace ferrowick::extract
