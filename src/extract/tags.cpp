/*
 * Sorts element names by table lookup and tells whether an element hides itself. The tables
 * overlap on purpose of use: a name may be unread and a control at once, and each question is
 * answered from its own table. IsHidden looks at the element's own attributes and not at its
 * ancestors, so a walk has to stop at a hidden element to leave out what is inside it.
 */
#include "extract/tags.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

#include "extract/name_hints.h"

namespace ferrowick::extract {
namespace {

// Compares exactly, so the tag must already be in lower case.
template <std::size_t N>
bool In(const std::array<std::string_view, N>& names, std::string_view tag) {
  return std::find(names.begin(), names.end(), tag) != names.end();
}

constexpr std::array<std::string_view, 22> kUnread = {
    "script", "style", "noscript", "template", "iframe", "frame",  "frameset", "svg",
    "math",   "input", "select",   "textarea", "button", "option", "object",   "embed",
    "canvas", "title", "link",     "meta",     "map",    "dialog"};
// These names are in kUnread as well. PageStats counts controls while it skips unread elements, so
// a control missing there would be counted only if it were hidden.
constexpr std::array<std::string_view, 4> kControls = {"input", "select", "textarea", "button"};
constexpr std::array<std::string_view, 33> kInline = {
    "a",    "abbr",   "b",      "bdi", "bdo", "big",   "cite", "code", "data", "del",  "dfn",
    "em",   "font",   "i",      "ins", "kbd", "label", "mark", "q",    "s",    "samp", "small",
    "span", "strike", "strong", "sub", "sup", "time",  "tt",   "u",    "var",  "br",   "img"};
constexpr std::array<std::string_view, 15> kParagraph = {
    "p",  "pre",        "li", "h1", "h2",         "h3",      "h4",     "h5",
    "h6", "blockquote", "dd", "dt", "figcaption", "caption", "address"};

}  // namespace

bool IsUnreadTag(std::string_view tag) { return In(kUnread, tag); }
bool IsControlTag(std::string_view tag) { return In(kControls, tag); }
bool IsInlineTag(std::string_view tag) {
  return In(kInline, tag) || tag == "nobr" || tag == "wbr" || tag == "picture" || tag == "source";
}
bool IsParagraphTag(std::string_view tag) { return In(kParagraph, tag); }
bool IsHeadingTag(std::string_view tag) {
  // The digit range keeps out "hr", the other two-letter name that starts with h.
  return tag.size() == 2 && tag[0] == 'h' && tag[1] >= '1' && tag[1] <= '6';
}

bool IsHidden(const xmlNode* element) {
  // The attribute's presence is enough and its value is not read, as HTML treats it as a switch.
  for (const xmlAttr* a = element->properties; a != nullptr; a = a->next)
    if (a->name != nullptr && xmlStrcasecmp(a->name, BAD_CAST "hidden") == 0) return true;
  const std::string_view style = Attribute(element, "style");
  if (style.empty()) return false;
  std::string compact;
  // White space and case are removed first, so that "Display : None" becomes "display:none" and
  // one plain search finds it.
  for (char c : style)
    if (!std::isspace(static_cast<unsigned char>(c)))
      compact += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return compact.find("display:none") != compact.npos ||
         compact.find("visibility:hidden") != compact.npos;
}

}  // namespace ferrowick::extract
