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

// The 内容替换 pairs over the title and the content.
void ApplyPairs(const Rules& rules, Article& article) {
  if (rules.replacements.empty()) return;
  const std::vector<Replacement> pairs = ParseReplacements(rules.replacements);
  article.title = ApplyReplacements(article.title, pairs);
  article.content = ApplyReplacements(article.content, pairs);
}

// The title and content by markers, or by selectors where the rules say so
// (a selector's content has had its download and image rewrites). The
// marker-cut content's download rewrite copies it straight out of `page`,
// then `release` runs (it may free the page), then the image rewrite over
// that copy: the page is held beside one copy of its content at most, and a
// rewrite that replaces nothing copies nothing. Last the 内容替换 pairs. Each
// part's markers are looked for once, for the cut and for `finds` alike.
template <typename Release>
Article Cut(const Rules& rules, std::string_view page, std::string_view page_address,
            MarkerFinds* finds, Release release) {
  Article article;
  MarkerFinds found;
  SelectorCut cut = CutBySelectors(rules, page, page_address);
  if (cut.title_taken) {
    article.title = std::move(cut.title);
  } else {
    const text::MarkerCut title = text::CutBetween(page, rules.title_before, rules.title_after);
    article.title = Text(title.between);
    found.title = title.found;
  }
  if (cut.content_taken) {
    article.content = std::move(cut.content);
    release();
  } else {
    const text::MarkerCut content =
        text::CutBetween(page, rules.content_before, rules.content_after);
    article.content = RewriteDownloads(content.between, rules.link_prefix);
    found.content = content.found;
    release();
    text::ReplacePairsInPlace(article.content, {{rules.image_path, rules.image_replacement}});
  }
  ApplyPairs(rules, article);
  if (finds != nullptr) *finds = found;
  return article;
}

}  // namespace

Article CutArticle(const Rules& rules, std::string_view page, std::string_view page_address) {
  return Cut(rules, page, page_address, nullptr, [] {});
}

Article CutArticle(const Rules& rules, Text&& page, std::string_view page_address,
                   MarkerFinds* finds) {
  return Cut(rules, page, page_address, finds, [&page] { Text().swap(page); });
}

}  // namespace ferrowick::scrape
