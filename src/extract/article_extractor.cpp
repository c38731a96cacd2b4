#include "extract/article_extractor.h"

#include "extract/address.h"
#include "extract/content_finder.h"
#include "extract/content_writer.h"
#include "extract/page_stats.h"
#include "extract/parsed_page.h"
#include "extract/title_finder.h"

namespace ferrowick::extract {

ExtractedArticle ExtractArticle(xmlDoc* doc, std::string_view address) {
  ExtractedArticle article;
  if (doc == nullptr) return article;
  PageStats stats(xmlDocGetRootElement(doc));
  const ContentChoice choice = FindContent(stats);
  article.title = FindTitle(doc, stats, choice.top);
  if (choice.top < 0) return article;
  article.content_element = stats.nodes[choice.top].node;
  WrittenContent written =
      WriteContent(stats, choice.parts, BaseAddress(doc, address), article.title);
  article.content = std::move(written.html);
  article.text = std::move(written.text);
  return article;
}

ExtractedArticle ExtractArticle(std::string_view utf8_page, std::string_view address) {
  ParsedPage page(utf8_page, address);
  return ExtractArticle(page.doc(), address);
}

}  // namespace ferrowick::extract
