// Cutting an article page by selectors (html/selector.h) instead of markers:
// the title as the text of the first element the title selector matches, the
// content as the inner HTML of the first element the content selector
// matches, after the removal selector's elements are taken out of it, each
// image's lazy address attribute moved to src, the download and image
// rewrites applied (as on the marker path, to the content as the page wrote
// it) and then every src and href made absolute against the page's address
// and its <base href>. A selector that
// does not compile or matches nothing gives the empty title or content, as a
// missing marker does.
#pragma once

#include <string_view>
#include <vector>

#include "text/text.h"

namespace ferrowick::html {
class Document;
}

namespace ferrowick::scrape {

struct Rules;

// The parts of an article taken by selector; each is filled only when `rules`
// take it by selector.
struct SelectorCut {
  bool title_taken = false;
  text::Text title;
  bool content_taken = false;
  text::Text content;
};

// The address relative references of `document` are resolved against: its
// first <base href> resolved against `page_address`, else `page_address`.
text::Text BaseAddress(const html::Document& document, std::string_view page_address);

// The names of the image attributes, from the rule's text: the pieces between
// commas and spaces, empty ones left out.
//   ImageAttributeNames("data-original, data-src") == {"data-original", "data-src"}
std::vector<text::Text> ImageAttributeNames(std::string_view list);

SelectorCut CutBySelectors(const Rules& rules, std::string_view page,
                           std::string_view page_address);

}  // namespace ferrowick::scrape
