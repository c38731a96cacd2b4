/*
 * Cuts a title and a content out of a page between marker texts read from window fields, then
 * rewrites addresses in the content alone. Both CutArticle overloads cut first and rewrite second;
 * they differ only in when the page's memory is released.
 */
#include "scrape/article.h"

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

Article CutMarkers(ui::Window& window, std::string_view page) {
  Article article;
  article.title = text::Between(page, window.FieldText(ui::kFieldTitleBefore),
                                window.FieldText(ui::kFieldTitleAfter));
  article.content = text::Between(page, window.FieldText(ui::kFieldContentBefore),
                                  window.FieldText(ui::kFieldContentAfter));
  return article;
}

void RewriteContent(ui::Window& window, Article& article) {
  article.content = RewriteDownloads(article.content, window.FieldText(ui::kFieldLinkPrefix));
  // Works on the output of the download rewrite, so an image path that also occurs in the inserted
  // link prefix is replaced there too.
  article.content = RewriteImages(article.content, window.FieldText(ui::kFieldImagePath),
                                  window.FieldText(ui::kFieldImageReplacement));
}

}  // namespace

Article CutArticle(ui::Window& window, std::string_view page) {
  Article article = CutMarkers(window, page);
  RewriteContent(window, article);
  return article;
}

Article CutArticle(ui::Window& window, Text&& page) {
  Article article = CutMarkers(window, page);
  // The temporary takes over the page's buffer and frees it at the end of this statement; page is
  // empty from here on, so later steps may use only article.
  Text().swap(page);
  RewriteContent(window, article);
  return article;
}

}  // namespace ferrowick::scrape
