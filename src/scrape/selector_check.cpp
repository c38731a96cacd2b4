#include "scrape/selector_check.h"

#include <string>
#include <variant>

#include "html/selector.h"
#include "text/codecs.h"

namespace ferrowick::scrape {

text::Text SelectorProblem(std::string_view selector) {
  if (selector.find_first_not_of(" \t\r\n") == std::string_view::npos) return {};
  auto compiled = html::Selector::Compile(selector);
  const auto* error = std::get_if<html::SelectorError>(&compiled);
  if (error == nullptr) return {};
  return text::Message("第 ") + std::to_string(error->position) + text::Message(" 个字符处有误：") +
         error->reason;
}

}  // namespace ferrowick::scrape
