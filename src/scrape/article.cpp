#include "scrape/article.h"

#include "scrape/replacements.h"
#include "scrape/selector_article.h"
#include "text/slicing.h"

namespace ferrowick::scrape {

namespace {

using text::Text;

constexpr std::string_view kDownloadPath = "/plus/download.php";
constexpr int kDownloadRewrites = 10;
}  // namespace

Text RewriteDownloads(std::string_view content, std::string_view link_prefix) {
  const Text replacement = Text(link_prefix) + Text(kDownloadPath);
  text::ReplaceOptions options;
  options.count = kDownloadRewrites;
  return text::ReplacePairs(content, {{kDownloadPath, replacement}}, options);
}

Text RewriteImages(std::string_view content, std::string_view image_path,
                   std::string_view replacement) {
  return text::ReplacePairs(content, {{image_path, replacement}});
}

namespace {

// The title and content by markers, or by selectors where the rules say so;
// `rewritten` tells whether the content already had its download and image
// rewrites (a selector's content gets them before its addresses are made
// absolute).
Article CutMarkers(const Rules& rules, std::string_view page, std::string_view page_address,
                   bool& rewritten) {
  Article article;
  SelectorCut cut = CutBySelectors(rules, page, page_address);
  rewritten = cut.content_taken;
  article.title = cut.title_taken ? std::move(cut.title)
                                  : text::Between(page, rules.title_before, rules.title_after);
  article.content = cut.content_taken
                        ? std::move(cut.content)
                        : text::Between(page, rules.content_before, rules.content_after);
  return article;
}

void RewriteContent(const Rules& rules, Article& article, bool rewritten) {
  if (!rewritten) {
    article.content = RewriteDownloads(article.content, rules.link_prefix);
    article.content = RewriteImages(article.content, rules.image_path, rules.image_replacement);
  }
  if (rules.replacements.empty()) return;
  const std::vector<Replacement> pairs = ParseReplacements(rules.replacements);
  article.title = ApplyReplacements(article.title, pairs);
  article.content = ApplyReplacements(article.content, pairs);
}

}  // namespace

Article CutArticle(const Rules& rules, std::string_view page, std::string_view page_address) {
  bool rewritten = false;
  Article article = CutMarkers(rules, page, page_address, rewritten);
  RewriteContent(rules, article, rewritten);
  return article;
}

Article CutArticle(const Rules& rules, Text&& page, std::string_view page_address) {
  bool rewritten = false;
  Article article = CutMarkers(rules, page, page_address, rewritten);
  Text().swap(page);
  RewriteContent(rules, article, rewritten);
  return article;
}

}  // namespace ferrowick::scrape
