/*
 * Reads and edits single nodes of a parsed tree, turning libxml2's UTF-8 into Text on the way out
 * and new attribute values into UTF-8 on the way in. Reads copy their result, so it stays valid
 * after the tree changes. Attribute lookups compare lower-cased names on both sides, and both HTML
 * readers share one serialiser.
 */
#include "html/node_text.h"

#include <libxml/HTMLtree.h>
#include <libxml/tree.h>
#include <libxml/xmlIO.h>

#include <string>

#include "html/internal/text_runs.h"
#include "text/codecs.h"

namespace ferrowick::html {
namespace {

// Copies without taking ownership: the caller still frees a string that libxml2 allocated.
text::Text FromXml(const xmlChar* utf8) {
  return utf8 != nullptr ? internal::Utf8RunsToText(reinterpret_cast<const char*>(utf8))
                         : text::Text();
}

// The serialisation of `node` (and, when `self`, the node itself) into one
// UTF-8 buffer, then to Text.
text::Text Serialise(const xmlNode* node, bool self) {
  if (node == nullptr) return {};
  xmlOutputBufferPtr out = xmlAllocOutputBuffer(nullptr);
  if (out == nullptr) return {};
  auto* element = const_cast<xmlNode*>(node);
  if (self) {
    htmlNodeDumpFormatOutput(out, element->doc, element, "UTF-8", 0);
  } else {
    // Walks the children alone, so the element's own tags stay out; format 0 adds no line breaks
    // of its own to the markup.
    for (xmlNode* child = element->children; child != nullptr; child = child->next) {
      htmlNodeDumpFormatOutput(out, element->doc, child, "UTF-8", 0);
    }
  }
  xmlOutputBufferFlush(out);
  // Copied before the close below, which frees the buffer the content pointer leads into.
  std::string utf8(reinterpret_cast<const char*>(xmlOutputBufferGetContent(out)),
                   xmlOutputBufferGetSize(out));
  xmlOutputBufferClose(out);
  return internal::Utf8RunsToText(utf8);
}

// Changes ASCII letters only, so "DIV" becomes "div" and the bytes of a multi-byte character pass
// through untouched.
std::string Lower(std::string_view name) {
  std::string lower(name);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

}  // namespace

text::Text ElementName(const xmlNode* node) {
  if (node == nullptr || node->type != XML_ELEMENT_NODE || node->name == nullptr) return {};
  return Lower(reinterpret_cast<const char*>(node->name));
}

text::Text ElementText(const xmlNode* node) {
  if (node == nullptr) return {};
  xmlChar* content = xmlNodeGetContent(node);
  text::Text text = FromXml(content);
  xmlFree(content);
  return text;
}

std::optional<text::Text> Attribute(const xmlNode* node, std::string_view name) {
  if (node == nullptr || node->type != XML_ELEMENT_NODE) return std::nullopt;
  const std::string lower = Lower(name);
  for (const xmlAttr* attr = node->properties; attr != nullptr; attr = attr->next) {
    if (attr->name == nullptr || Lower(reinterpret_cast<const char*>(attr->name)) != lower) {
      continue;
    }
    // The value hangs under the attribute as a list of nodes; the 1 has entity references replaced
    // by their text. An attribute with no value gives an empty Text, which differs from the
    // nullopt of an absent one.
    xmlChar* value = xmlNodeListGetString(node->doc, attr->children, 1);
    text::Text text = FromXml(value);
    xmlFree(value);
    return text;
  }
  return std::nullopt;
}

void SetAttribute(xmlNode* node, std::string_view name, std::string_view value) {
  if (node == nullptr || node->type != XML_ELEMENT_NODE) return;
  const std::string lower = Lower(name);
  const std::string utf8 = internal::TextRunsToUtf8(value);
  for (xmlAttr* attr = node->properties; attr != nullptr; attr = attr->next) {
    if (attr->name != nullptr && Lower(reinterpret_cast<const char*>(attr->name)) == lower) {
      // Uses the name as the tree spells it, because xmlSetProp matches case exactly and would
      // otherwise add a second attribute beside the first.
      xmlSetProp(node, attr->name, BAD_CAST utf8.c_str());
      return;
    }
  }
  xmlSetProp(node, BAD_CAST lower.c_str(), BAD_CAST utf8.c_str());
}

text::Text InnerHtml(const xmlNode* node) { return Serialise(node, false); }

text::Text OuterHtml(const xmlNode* node) { return Serialise(node, true); }

const xmlNode* ParentOf(const xmlNode* node) {
  if (node == nullptr || node->parent == nullptr) return nullptr;
  const xmlNode* parent = node->parent;
  // The root element hangs under the document node, so the climb ends there with null.
  if (parent->type == XML_DOCUMENT_NODE || parent->type == XML_HTML_DOCUMENT_NODE) return nullptr;
  return parent;
}

void RemoveNode(xmlNode* node) {
  if (node == nullptr || node->type == XML_DOCUMENT_NODE || node->type == XML_HTML_DOCUMENT_NODE) {
    return;
  }
  // Unlinking first makes the parent and siblings let go of the node before its memory goes. A
  // caller looping over siblings must read next before calling this.
  xmlUnlinkNode(node);
  xmlFreeNode(node);
}

}  // namespace ferrowick::html
