// The element names the extraction tells apart: what it never reads (scripts,
// styles, forms' controls, frames), what flows inside a line of text, and what
// stands as a paragraph of its own.
#pragma once

#include <libxml/tree.h>

#include <string_view>

namespace ferrowick::extract {

// The lower-case name of an element (libxml2's HTML parser gives lower case).
inline std::string_view TagOf(const xmlNode* element) {
  return element->name != nullptr ? reinterpret_cast<const char*>(element->name)
                                  : std::string_view{};
}

// Never text of the page: script, style, noscript, template, iframe, svg,
// form controls, objects, the title, links and metas of the head (not the
// head itself: a broken page may leave its whole body inside it).
bool IsUnreadTag(std::string_view tag);
// A form control: input, select, textarea, button.
bool IsControlTag(std::string_view tag);
// Flows inside a line of text: a, span, b, em, font, img, br, ….
bool IsInlineTag(std::string_view tag);
// Holds one paragraph of text: p, pre, li, h1–h6, blockquote, dd, dt, figcaption, ….
bool IsParagraphTag(std::string_view tag);
bool IsHeadingTag(std::string_view tag);

// Hidden by its page: the hidden attribute, or a style with display:none or
// visibility:hidden.
bool IsHidden(const xmlNode* element);

}  // namespace ferrowick::extract
