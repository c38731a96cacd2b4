#include "scrape/selector_article.h"

#include <unordered_set>
#include <variant>

#include "html/document.h"
#include "html/node_text.h"
#include "html/selector.h"
#include "http/url_parts.h"
#include "scrape/article.h"
#include "scrape/rules.h"

namespace ferrowick::scrape {
namespace {

using text::Text;

// The selector of a rule's text, or nothing when it is empty or does not
// compile (the window and ferrowick-run refuse such a text when it is set).
std::optional<html::Selector> Compiled(std::string_view rule) {
  if (rule.find_first_not_of(" \t\r\n") == std::string_view::npos) return std::nullopt;
  auto compiled = html::Selector::Compile(rule);
  if (auto* selector = std::get_if<html::Selector>(&compiled)) return std::move(*selector);
  return std::nullopt;
}

std::optional<html::Selector> CompiledCss(std::string_view css) { return Compiled(css); }

Text TrimSpace(const Text& text) {
  const std::size_t start = text.find_first_not_of(" \t\r\n\f");
  if (start == Text::npos) return {};
  const std::size_t end = text.find_last_not_of(" \t\r\n\f");
  return text.substr(start, end - start + 1);
}

// Takes the removal selector's elements out of `content`; an element inside
// another that goes is freed with it.
void RemoveElements(xmlNode* content, const html::Selector& remove) {
  const std::vector<xmlNode*> matched = html::SelectWithin(content, remove);
  const std::unordered_set<const xmlNode*> set(matched.begin(), matched.end());
  std::vector<xmlNode*> outermost;
  for (xmlNode* node : matched) {
    bool inside = false;
    for (const xmlNode* up = html::ParentOf(node); up != nullptr && !inside;
         up = html::ParentOf(up)) {
      inside = set.count(up) != 0;
    }
    if (!inside) outermost.push_back(node);
  }
  for (xmlNode* node : outermost) html::RemoveNode(node);
}

void RestoreLazyImages(xmlNode* content, const std::vector<Text>& attributes) {
  if (attributes.empty()) return;
  static const std::optional<html::Selector> images = CompiledCss("img");
  for (xmlNode* image : html::SelectWithin(content, *images)) {
    for (const Text& name : attributes) {
      std::optional<Text> value = html::Attribute(image, name);
      if (value && !TrimSpace(*value).empty()) {
        html::SetAttribute(image, "src", TrimSpace(*value));
        break;
      }
    }
  }
}

void MakeAddressesAbsolute(xmlNode* content, const Text& base) {
  if (base.empty()) return;
  static const std::optional<html::Selector> linked = CompiledCss("[src], [href]");
  for (xmlNode* node : html::SelectWithin(content, *linked)) {
    for (std::string_view name : {"src", "href"}) {
      std::optional<Text> value = html::Attribute(node, name);
      if (!value) continue;
      if (std::optional<Text> absolute = http::ResolveUrl(base, *value)) {
        html::SetAttribute(node, name, *absolute);
      }
    }
  }
}

}  // namespace

Text BaseAddress(const html::Document& document, std::string_view page_address) {
  static const std::optional<html::Selector> base = CompiledCss("base[href]");
  const std::vector<xmlNode*> bases = html::Select(document, *base);
  if (!bases.empty()) {
    if (std::optional<Text> href = html::Attribute(bases.front(), "href")) {
      if (std::optional<Text> resolved = http::ResolveUrl(page_address, *href, false)) {
        return *resolved;
      }
    }
  }
  return Text(page_address);
}

std::vector<Text> ImageAttributeNames(std::string_view list) {
  std::vector<Text> names;
  Text name;
  for (char c : list) {
    if (c == ',' || c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      if (!name.empty()) names.push_back(std::move(name));
      name.clear();
    } else {
      name += c;
    }
  }
  if (!name.empty()) names.push_back(std::move(name));
  return names;
}

SelectorCut CutBySelectors(const Rules& rules, std::string_view page,
                           std::string_view page_address) {
  SelectorCut cut;
  cut.title_taken = rules.TitleBySelector();
  cut.content_taken = rules.ContentBySelector();
  if (!cut.title_taken && !cut.content_taken) return cut;
  const html::Document document = html::Document::FromText(page);
  if (cut.title_taken) {
    if (std::optional<html::Selector> title = Compiled(rules.title_selector)) {
      const std::vector<xmlNode*> matched = html::Select(document, *title);
      if (!matched.empty()) cut.title = TrimSpace(html::ElementText(matched.front()));
    }
  }
  if (cut.content_taken) {
    if (std::optional<html::Selector> content = Compiled(rules.content_selector)) {
      const std::vector<xmlNode*> matched = html::Select(document, *content);
      if (!matched.empty()) {
        xmlNode* element = matched.front();
        if (std::optional<html::Selector> remove = Compiled(rules.remove_selector)) {
          RemoveElements(element, *remove);
        }
        RestoreLazyImages(element, ImageAttributeNames(rules.image_attributes));
        // The download and image rewrites see the content as the page wrote
        // it, as on the marker path; the addresses they leave relative are
        // then resolved in a parse of the rewritten content.
        const Text rewritten =
            RewriteImages(RewriteDownloads(html::InnerHtml(element), rules.link_prefix),
                          rules.image_path, rules.image_replacement);
        const html::Document fragment =
            html::Document::FromText("<html><body>" + rewritten + "</body></html>");
        static const std::optional<html::Selector> body = CompiledCss("body");
        const std::vector<xmlNode*> bodies = html::Select(fragment, *body);
        if (!bodies.empty()) {
          MakeAddressesAbsolute(bodies.front(), BaseAddress(document, page_address));
          cut.content = html::InnerHtml(bodies.front());
        }
      }
    }
  }
  return cut;
}

}  // namespace ferrowick::scrape
