// Selectors that pick one element of a page, proposed as rules: its #id when
// that id is on no other element, else the shortest path of classes (the
// element's tag and classes, after the classes or ids of elements around it)
// that selects exactly that element on this page. Only names a CSS selector
// takes as they are (letters, digits, "-" and "_", not starting with a digit)
// are used.
#pragma once

#include <string>
#include <string_view>

struct _xmlDoc;
struct _xmlNode;

namespace ferrowick::extract {

// The selector of `element` in `doc`; empty when no class path picks it out
// (none of its ancestors and it have usable names, or every path also
// selects an element before it).
std::string ProposeSelector(_xmlDoc* doc, const _xmlNode* element);

struct ProposedSelectors {
  std::string title;    // of the h1 nearest the article; empty: none
  std::string content;  // of the article's element; empty: none
};

// Extracts the article of the UTF-8 page and proposes the selectors of its
// heading and its content element.
ProposedSelectors ProposeSelectors(std::string_view utf8_page, std::string_view address);

}  // namespace ferrowick::extract
