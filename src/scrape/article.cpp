#include "scrape/article.h"

#include "scrape/replacements.h"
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

Article CutMarkers(const Rules& rules, std::string_view page) {
  Article article;
  article.title = text::Between(page, rules.title_before, rules.title_after);
  article.content = text::Between(page, rules.content_before, rules.content_after);
  return article;
}

void RewriteContent(const Rules& rules, Article& article) {
  article.content = RewriteDownloads(article.content, rules.link_prefix);
  article.content = RewriteImages(article.content, rules.image_path, rules.image_replacement);
  if (rules.replacements.empty()) return;
  const std::vector<Replacement> pairs = ParseReplacements(rules.replacements);
  article.title = ApplyReplacements(article.title, pairs);
  article.content = ApplyReplacements(article.content, pairs);
}

}  // namespace

Article CutArticle(const Rules& rules, std::string_view page) {
  Article article = CutMarkers(rules, page);
  RewriteContent(rules, article);
  return article;
}

Article CutArticle(const Rules& rules, Text&& page) {
  Article article = CutMarkers(rules, page);
  Text().swap(page);
  RewriteContent(rules, article);
  return article;
}

}  // namespace ferrowick::scrape
