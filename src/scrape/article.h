// Cutting one downloaded article page into its title and content by the
// run's markers, and the two address rewrites inside the content.
#pragma once

#include <string_view>

#include "scrape/rules.h"
#include "text/slicing.h"
#include "text/text.h"

namespace ferrowick::scrape {

struct Article {
  text::Text title;
  text::Text content;
};

// Which markers of each pair the article's page held (kBoth when there was no
// page to look in, or for a part not taken by markers).
struct MarkerFinds {
  text::MarkersFound title = text::MarkersFound::kBoth;
  text::MarkersFound content = text::MarkersFound::kBoth;
};

// The first ten "/plus/download.php" in `content`, in any letter case, become
// link_prefix + "/plus/download.php"; later ones stay.
//   RewriteDownloads("<a href=\"/PLUS/download.php?aid=1\">", "http://s")
//       == "<a href=\"http://s/plus/download.php?aid=1\">"
text::Text RewriteDownloads(std::string_view content, std::string_view link_prefix);

// Every `image_path` in `content`, in any letter case, becomes `replacement`.
//   RewriteImages("<IMG SRC=\"/uploads/a.jpg\">", "<img src=\"/uploads",
//                 "<img src=\"http://s/uploads") == "<img src=\"http://s/uploads/a.jpg\">"
text::Text RewriteImages(std::string_view content, std::string_view image_path,
                         std::string_view replacement);

// Title = Between(page, title_before, title_after); content =
// Between(page, content_before, content_after), then the download rewrite
// with link_prefix and the image rewrite with image_path →
// image_replacement, all of `rules`; last the 内容替换 pairs of
// rules.replacements (scrape/replacements.h) over the title and the content.
// A missing marker gives an empty title or content. When 标题取法 or 内容取法
// is 选择器, that part is taken by its selector instead (CutBySelectors,
// scrape/selector_article.h), its addresses made absolute against
// `page_address`; the rewrites and the pairs still follow.
Article CutArticle(const Rules& rules, std::string_view page, std::string_view page_address = {});
// The same for a page the caller gives up: it is freed as soon as the
// content's first rewrite has copied the content out of it, so a large page is
// held beside one copy of its content at most, never beside the rewrites'
// working copies. `finds`, when given, receives which markers the page held,
// from the same search (FindArticleMarkers's answer, scrape_summary.h).
Article CutArticle(const Rules& rules, text::Text&& page, std::string_view page_address = {},
                   MarkerFinds* finds = nullptr);

}  // namespace ferrowick::scrape
