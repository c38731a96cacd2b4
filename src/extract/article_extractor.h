// The title and the article of a page, found without rules: the module's
// front door. See content_finder.h for how the article is found,
// content_writer.h for what is kept of it, title_finder.h for the title.
#pragma once

#include <string>
#include <string_view>

// libxml2's tree types, named without its headers (they stay inside the module).
struct _xmlDoc;
struct _xmlNode;

namespace ferrowick::extract {

struct ExtractedArticle {
  std::string title;    // UTF-8; empty when the page names none
  std::string content;  // the article's HTML, cleaned, UTF-8
  std::string text;     // its plain text, paragraphs separated by a blank line
  // The element that holds the article in the tree handed in (valid while
  // that tree lives), and the page's heading of the article.
  const _xmlNode* content_element = nullptr;
  const _xmlNode* title_element = nullptr;  // the h1 nearest the content, null: none
};

// From a parsed tree; `address` is the page's address, against which
// relative addresses are made absolute. Marks the tree's elements (their
// _private field) while it runs.
ExtractedArticle ExtractArticle(_xmlDoc* doc, std::string_view address);

// From the UTF-8 text of a page.
ExtractedArticle ExtractArticle(std::string_view utf8_page, std::string_view address);

}  // namespace ferrowick::extract
