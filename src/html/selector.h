// Selectors: where in a page an element is, said as a CSS selector or as an
// XPath 1.0 expression, compiled once when the rule is set and matched against
// any number of Documents.
//
// A selector that starts with "/" or "(" (after spaces) is XPath 1.0, taken
// as it is. Anything else is a CSS selector, translated to XPath 1.0:
//   type and *, #id, .class, [attr], [attr=v], [attr~=v], [attr|=v],
//   [attr^=v], [attr$=v], [attr*=v] (v a name or a quoted string),
//   the descendant, ">", "+" and "~" combinators, :first-child,
//   :last-child, :only-child, :nth-child(an+b | odd | even),
//   :nth-last-child(…), :not(list of compound selectors), and "," between
//   whole selectors.
// Element and attribute names are matched in lower case (HTML's names carry
// no case; the parser keeps them lower case), values exactly.
//
// A selector that does not compile gives a SelectorError saying where it fails
// (the character position and what was found there), so a rule is refused
// when it is set and never fails at run time.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "html/document.h"
#include "text/text.h"

namespace ferrowick::html {

struct SelectorError {
  std::size_t position = 0;  // 1-based character of the selector where it fails
  text::Text reason;         // what is wrong there, for the log
};

class Selector {
 public:
  // A selector in the program's Text (GB18030).
  static std::variant<Selector, SelectorError> Compile(std::string_view text);

  // The XPath 1.0 expression that is evaluated (UTF-8).
  const std::string& XPath() const { return xpath_; }
  // Whether it was given as XPath.
  bool IsXPath() const { return is_xpath_; }

 private:
  Selector(std::string xpath, bool is_xpath) : xpath_(std::move(xpath)), is_xpath_(is_xpath) {}
  std::string xpath_;
  bool is_xpath_ = false;
};

// The elements (or, for an XPath that selects them, attribute and text nodes)
// the selector matches in `document`, in document order, each once.
std::vector<xmlNode*> Select(const Document& document, const Selector& selector);

// The same among the descendants of `scope` (not `scope` itself), e.g. the
// elements to take out of an article's content.
std::vector<xmlNode*> SelectWithin(xmlNode* scope, const Selector& selector);

}  // namespace ferrowick::html
