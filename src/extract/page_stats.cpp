/*
 * Measures a page in one depth-first walk. Visit appends an element's record before it goes down
 * to the children, so a parent's index is lower than those of its descendants, and adds up their
 * counts on the way back. The index is also written into the tree node, which lets IndexOf answer
 * without a search.
 */
#include "extract/page_stats.h"

#include <cstdint>

#include "extract/name_hints.h"
#include "extract/tags.h"

namespace ferrowick::extract {

PageStats::PageStats(xmlNode* root) {
  // Pages joined one after the other give the parser's document one root
  // element each.
  for (xmlNode* node = root; node != nullptr; node = node->next)
    if (node->type == XML_ELEMENT_NODE) Visit(node, -1);
}

int PageStats::IndexOf(const xmlNode* element) const {
  if (element == nullptr || element->type != XML_ELEMENT_NODE) return -1;
  // The mark is the index plus one, so that a null _private means "not measured" and index 0 can
  // still be told from it.
  const auto mark = reinterpret_cast<std::intptr_t>(element->_private);
  if (mark <= 0 || mark > static_cast<std::intptr_t>(nodes.size())) return -1;
  // The range check alone does not prove that the mark belongs to this object, so the record must
  // also point back to the same node.
  return nodes[mark - 1].node == element ? static_cast<int>(mark - 1) : -1;
}

int PageStats::Visit(xmlNode* element, int parent) {
  const int index = static_cast<int>(nodes.size());
  nodes.push_back({});
  nodes[index].node = element;
  nodes[index].parent = parent;
  const NameHints hints = HintsOf(element);
  nodes[index].weight = hints.weight;
  nodes[index].named_boilerplate = hints.boilerplate;
  // Inherited downwards: the parent's flag is already final here, because it is set before its
  // children are visited.
  nodes[index].aside = (parent >= 0 && nodes[parent].aside) || hints.boilerplate;
  element->_private = reinterpret_cast<void*>(static_cast<std::intptr_t>(index + 1));
  for (xmlNode* child = element->children; child != nullptr; child = child->next) {
    if (child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE) {
      if (child->content == nullptr) continue;
      const TextMeasure m = Measure(reinterpret_cast<const char*>(child->content));
      nodes[index].all += m;
      nodes[index].own += m;
      continue;
    }
    if (child->type != XML_ELEMENT_NODE) continue;
    const std::string_view tag = TagOf(child);
    if (IsUnreadTag(tag) || IsHidden(child)) {
      // Clears a mark left by an earlier measurement, so that IndexOf gives -1 for the skipped
      // element.
      child->_private = nullptr;
      if (IsControlTag(tag)) ++nodes[index].controls;
      if (tag == "iframe" || tag == "object" || tag == "embed") ++nodes[index].embeds;
      continue;
    }
    const int c = Visit(child, index);
    NodeInfo& n = nodes[index];  // Visit may have grown the vector
    const NodeInfo& k = nodes[c];
    n.all += k.all;
    n.link += k.link;
    // An inline child's text belongs to the line of its parent, a block's does not:
    // <div>ab<b>cd</b><p>ef</p></div> has 6 characters in all and 4 of its own.
    if (IsInlineTag(tag)) {
      n.own += k.own;
      n.own_link += k.own_link;
    }
    n.paragraphs += k.paragraphs + (tag == "p" ? 1 : 0);
    n.images += k.images + (tag == "img" ? 1 : 0);
    n.items += k.items + (tag == "li" ? 1 : 0);
    n.controls += k.controls;
    n.embeds += k.embeds + (tag == "video" ? 1 : 0);
  }
  NodeInfo& n = nodes[index];
  // Done after the children are added up, and by assignment, so that text in a link nested in this
  // one is not counted twice.
  if (TagOf(element) == "a") {
    n.link = n.all.chars;
    n.own_link = n.own.chars;
  }
  n.end = static_cast<int>(nodes.size());
  return index;
}

}  // namespace ferrowick::extract
