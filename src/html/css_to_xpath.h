// The CSS selector translation behind Selector (selector.h): a CSS selector
// list in UTF-8 to one XPath 1.0 expression that selects the same elements
// from a document node or an element, each alternative starting with
// "descendant-or-self::".
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>

namespace ferrowick::html {

struct CssError {
  std::size_t offset = 0;  // 0-based byte of the UTF-8 selector where it fails
  std::string reason;      // UTF-8
};

std::variant<std::string, CssError> CssToXPath(std::string_view css);

}  // namespace ferrowick::html
