#include "scrape/link_selection.h"

#include <unordered_set>
#include <variant>

#include "html/document.h"
#include "html/node_text.h"
#include "html/selector.h"
#include "http/url_parts.h"
#include "scrape/selector_article.h"
#include "scrape/site_links.h"

namespace ferrowick::scrape {
namespace {

bool IsWeb(const text::Text& address) {
  auto starts = [&](std::string_view scheme) {
    return address.size() > scheme.size() &&
           text::EqualsIgnoreCase(address.substr(0, scheme.size()), scheme);
  };
  return starts("http://") || starts("https://");
}

}  // namespace

std::vector<LinkMatch> SelectLinks(const Rules& rules, const std::vector<ListPage>& pages) {
  std::vector<LinkMatch> links;
  if (rules.link_selector.find_first_not_of(" \t\r\n") == text::Text::npos) return links;
  auto compiled = html::Selector::Compile(rules.link_selector);
  const auto* selector = std::get_if<html::Selector>(&compiled);
  if (selector == nullptr) return links;
  std::unordered_set<text::Text> seen;
  for (const ListPage& page : pages) {
    if (page.body.empty()) continue;
    const html::Document document = html::Document::FromText(page.body);
    const text::Text base = BaseAddress(document, page.address);
    for (xmlNode* node : html::Select(document, *selector)) {
      // An element's href; an XPath that selects the attribute itself
      // (//a/@href) gives its value.
      std::optional<text::Text> href = html::ElementName(node).empty()
                                           ? std::optional<text::Text>(html::ElementText(node))
                                           : html::Attribute(node, "href");
      if (!href) continue;
      std::optional<text::Text> address = http::ResolveUrl(base, *href, false);
      if (!address || !seen.insert(*address).second) continue;
      const bool off_site = !IsWeb(*address) || LeavesSite(page.address, *address);
      links.push_back({std::move(*address), off_site});
    }
  }
  return links;
}

}  // namespace ferrowick::scrape
