// Whether a selector rule's text compiles, in the words the window's log, the
// rule tester and ferrowick-run give when it does not.
#pragma once

#include <string_view>

#include "text/text.h"

namespace ferrowick::scrape {

// Empty when `selector` (Text) is empty or compiles; else where it fails:
//   SelectorProblem("div >") == "第 6 个字符处有误：组合符后缺少选择器"
text::Text SelectorProblem(std::string_view selector);

// The rules whose text is a selector, for a check of them all: their form
// names (UTF-8), in table order.
inline constexpr std::string_view kSelectorForms[] = {"编辑框_标题选择器", "编辑框_内容选择器",
                                                      "编辑框_链接选择器", "编辑框_移除元素"};

}  // namespace ferrowick::scrape
