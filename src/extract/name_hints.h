// What the class and id of an element say about it: words that mark the
// article (article, content, post, entry, text, main, 正文, 内容, …) and words
// that mark boilerplate (comment, footer, nav, sidebar, share, related, ad,
// 推荐, 相关, 评论, 版权, …). Short words count as whole words of the name
// ("ad" in "top-ad", not in "header"); longer ones anywhere in it.
#pragma once

#include <libxml/tree.h>

#include <string_view>

namespace ferrowick::extract {

// +25 for each of class and id that holds an article word and no boilerplate
// word, -25 for each that holds a boilerplate word and no article word.
int NameWeight(const xmlNode* element);

// The class or id of `element` holds a boilerplate word (and no article
// word): an element that a page puts beside its article.
bool NamedBoilerplate(const xmlNode* element);

// Both of the above from one reading of the names.
struct NameHints {
  int weight = 0;
  bool boilerplate = false;
};
NameHints HintsOf(const xmlNode* element);

// The value of attribute `name`, or the empty view.
std::string_view Attribute(const xmlNode* element, const char* name);

}  // namespace ferrowick::extract
