// The article's elements written out clean: paragraphs, line breaks,
// headings, lists, quotes, pre, tables, figures with captions, images (lazy
// sources resolved, addresses absolute), emphasis and links are kept; what
// the reader does not read (scripts, styles, forms, frames, hidden elements),
// blocks named as boilerplate (share bars, related lists, comments), and
// blocks of few sentences that are mostly links are dropped. Divisions and
// other containers become <div>, inline wrappers (span, font, …) give their
// content alone, and no attribute but a link's href, an image's src and alt
// and a cell's spans is kept. The same walk gives the plain text: one
// paragraph a block, a line break for <br>.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "extract/page_stats.h"

namespace ferrowick::extract {

struct WrittenContent {
  std::string html;  // UTF-8
  std::string text;  // UTF-8, paragraphs separated by a blank line
};

// `parts` (indexes into `stats`, in page order) written as one content.
// `base` resolves relative addresses; a heading whose text is `title` is left
// out, since the title is given beside the content.
WrittenContent WriteContent(const PageStats& stats, const std::vector<int>& parts,
                            std::string_view base, std::string_view title);

// The visible text of `element` with its white space runs made one space and
// trimmed (what a reader sees of a title or a heading).
std::string VisibleText(const xmlNode* element);

}  // namespace ferrowick::extract
