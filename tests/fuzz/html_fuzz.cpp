// The HTML document model and the selectors on any input: the input is a
// selector and a page (split at 0xFF 0xFE). The selector is compiled as CSS
// or XPath; the page parsed from Text and from UTF-8; the matches read back
// as text, attribute and inner and outer HTML; removed; and the page cut the
// way a selector rule cuts it. None may crash, leak, read out of bounds or
// hang; a selector that compiles matches the same nodes in both parses of a
// page that is ASCII.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <variant>

#include "fuzz_input.h"
#include "html/document.h"
#include "html/node_text.h"
#include "html/selector.h"
#include "scrape/rules.h"
#include "scrape/selector_article.h"

using namespace ferrowick;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto pieces = fuzz::SplitInput(data, size, 2);
  const std::string_view selector_text = pieces[0];
  const std::string_view page = pieces[1];

  auto compiled = html::Selector::Compile(selector_text);
  html::Document from_text = html::Document::FromText(page);
  html::Document from_utf8 = html::Document::FromUtf8(page);
  html::InnerHtml(from_text.Root());
  html::ElementText(from_utf8.Root());
  if (const auto* selector = std::get_if<html::Selector>(&compiled)) {
    const auto matched = html::Select(from_text, *selector);
    bool ascii = true;
    for (char c : page) ascii = ascii && static_cast<unsigned char>(c) < 0x80 && c != 0;
    if (ascii && html::Select(from_utf8, *selector).size() != matched.size()) std::abort();
    for (xmlNode* node : matched) {
      html::ElementName(node);
      html::ElementText(node);
      html::Attribute(node, "href");
      html::OuterHtml(node);
      html::SelectWithin(node, *selector);
    }
    if (!matched.empty()) {
      html::InnerHtml(matched.front());
      html::RemoveNode(matched.back());
      html::InnerHtml(from_text.Root());
    }
  }
  scrape::Rules rules;
  rules.title_by = rules.content_by = "\xD1\xA1\xD4\xF1\xC6\xF7";  // 选择器
  rules.title_selector = rules.content_selector = std::string(selector_text);
  rules.remove_selector = "script, .ad";
  rules.image_attributes = "data-src";
  scrape::CutBySelectors(rules, page, "http://h.test/a/b.html");
  return 0;
}
