// Reading and changing one element of a Document's tree (document.h); every
// text in and out is Text (GB18030), converted from and to the tree's UTF-8.
// A null node gives empty results and is left alone by the changes.
#pragma once

#include <optional>
#include <string_view>

#include "html/document.h"
#include "text/text.h"

namespace ferrowick::html {

// The element's name in lower case ("div"), empty for a node that is no
// element.
text::Text ElementName(const xmlNode* node);

// The text of the node and all its descendants in document order, as a
// reader sees it in the source (entities decoded, no tags, white space as
// written; the text of <script> and <style> included, as in the DOM's
// textContent).
//   <p>a <b>b</b> &amp; c</p> → "a b & c"
text::Text ElementText(const xmlNode* node);

// The value of attribute `name` (ASCII, matched without case as HTML
// names are), or nothing when the element has none.
std::optional<text::Text> Attribute(const xmlNode* node, std::string_view name);

// Sets attribute `name` to `value` (Text), adding it when absent.
void SetAttribute(xmlNode* node, std::string_view name, std::string_view value);

// The element's children serialised as HTML: the element's inner HTML, as a
// browser's innerHTML reads (void elements without an end tag, text escaped).
// libxml2's serialiser percent-escapes spaces and non-ASCII characters in
// href, src and action values, as every tool built on it does.
//   <div>a<br>b</div> → "a<br>b"
text::Text InnerHtml(const xmlNode* node);

// The element itself with its children, serialised as HTML.
text::Text OuterHtml(const xmlNode* node);

// The node's parent, or null for the document's own node.
const xmlNode* ParentOf(const xmlNode* node);

// Takes the node out of its tree and frees it with its descendants; any
// pointer to it or into it is invalid afterwards.
void RemoveNode(xmlNode* node);

}  // namespace ferrowick::html
