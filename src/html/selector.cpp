/*
 * Compiles selector text, CSS or XPath, into one XPath string and runs it against a document or
 * below one element. Compile trims the text, translates CSS, and tries the expression on an empty
 * page, so that errors surface there with a character position. Select and SelectWithin both go
 * through Matches, which evaluates the string and filters the node set. The nodes returned still
 * belong to their document.
 */
#include "html/selector.h"

#include <libxml/HTMLparser.h>
#include <libxml/HTMLtree.h>
#include <libxml/tree.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <memory>
#include <string>

#include "html/css_to_xpath.h"
#include "text/codecs.h"

namespace ferrowick::html {
namespace {

// Turns a byte offset into a 1-based character position by counting the bytes before it that are
// not UTF-8 continuation bytes (10xxxxxx). In "中>" the ">" is at byte 3; one character starts
// before it, so the result is 2. An offset past the end gives the position just after the last
// character.
std::size_t CharacterPosition(std::string_view utf8, std::size_t offset) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < offset && i < utf8.size(); ++i) {
    if ((static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80) ++count;
  }
  return count + 1;
}

// The first XPath error of an evaluation or compilation: libxml2 hands it to
// the context's error function instead of printing it.
struct XPathErrors {
  bool failed = false;
  int offset = 0;
  std::string message;
};

void Record(void* data, xmlError* error) {
  auto* errors = static_cast<XPathErrors*>(data);
  // Keeps the first error, since later ones may only follow from it.
  if (errors->failed || error == nullptr) return;
  errors->failed = true;
  // For XPath errors libxml2 puts the byte offset within the expression in int1.
  errors->offset = error->int1;
  errors->message = error->message != nullptr ? error->message : "";
  while (!errors->message.empty() &&
         (errors->message.back() == '\n' || errors->message.back() == ' ')) {
    errors->message.pop_back();
  }
}

struct ContextFree {
  void operator()(xmlXPathContext* context) const { xmlXPathFreeContext(context); }
};
struct ObjectFree {
  void operator()(xmlXPathObject* object) const { xmlXPathFreeObject(object); }
};
struct CompFree {
  void operator()(xmlXPathCompExpr* comp) const { xmlXPathFreeCompExpr(comp); }
};

// Evaluates `xpath` with `node` as the context node; errors go to `errors`.
std::unique_ptr<xmlXPathObject, ObjectFree> Evaluate(xmlDoc* doc, xmlNode* node,
                                                     const std::string& xpath,
                                                     XPathErrors& errors) {
  // Each call makes its own context and compiles the string anew, so nothing carries over between
  // evaluations. The owners are declared in order of dependence and so are released in reverse:
  // result, compiled expression, context.
  std::unique_ptr<xmlXPathContext, ContextFree> context(xmlXPathNewContext(doc));
  if (!context) return nullptr;
  context->error = Record;
  context->userData = &errors;
  context->node = node;
  std::unique_ptr<xmlXPathCompExpr, CompFree> comp(
      xmlXPathCtxtCompile(context.get(), BAD_CAST xpath.c_str()));
  if (!comp || errors.failed) return nullptr;
  std::unique_ptr<xmlXPathObject, ObjectFree> result(
      xmlXPathCompiledEval(comp.get(), context.get()));
  // An error reported during evaluation discards whatever result came with it.
  if (errors.failed) return nullptr;
  return result;
}

bool IsWithin(const xmlNode* node, const xmlNode* scope) {
  // Starts at the parent, so the scope is not within itself. An attribute's parent is its element,
  // so the scope's own attributes do count as within.
  for (const xmlNode* up = node->parent; up != nullptr; up = up->parent) {
    if (up == scope) return true;
  }
  return false;
}

std::vector<xmlNode*> Matches(xmlDoc* doc, xmlNode* context_node, const xmlNode* scope,
                              const Selector& selector) {
  std::vector<xmlNode*> nodes;
  if (doc == nullptr || context_node == nullptr) return nodes;
  XPathErrors errors;
  auto result = Evaluate(doc, context_node, selector.XPath(), errors);
  // A failed evaluation looks the same to the caller as a selector that matches nothing: an empty
  // vector.
  if (!result || result->type != XPATH_NODESET || result->nodesetval == nullptr) return nodes;
  const xmlNodeSet* set = result->nodesetval;
  nodes.reserve(static_cast<std::size_t>(set->nodeNr));
  for (int i = 0; i < set->nodeNr; ++i) {
    xmlNode* node = set->nodeTab[i];
    // Namespace nodes in a node set are xmlNs records, not nodes; the
    // document node itself is no element either.
    if (node == nullptr || node->type == XML_NAMESPACE_DECL || node->type == XML_DOCUMENT_NODE ||
        node->type == XML_HTML_DOCUMENT_NODE) {
      continue;
    }
    // An expression starting with "/" searches the whole document whatever the context node, and
    // translated CSS can match the scope itself; this check drops both kinds of outsider.
    if (scope != nullptr && !IsWithin(node, scope)) continue;
    nodes.push_back(node);
  }
  return nodes;
}

}  // namespace

std::variant<Selector, SelectorError> Selector::Compile(std::string_view text) {
  // The untrimmed text is kept so that error positions count the leading white space the caller
  // typed.
  const std::string whole = text::TextToUtf8(text);
  std::size_t start = 0;
  while (start < whole.size() && (whole[start] == ' ' || whole[start] == '\t' ||
                                  whole[start] == '\r' || whole[start] == '\n')) {
    ++start;
  }
  std::size_t end = whole.size();
  while (end > start && (whole[end - 1] == ' ' || whole[end - 1] == '\t' ||
                         whole[end - 1] == '\r' || whole[end - 1] == '\n')) {
    --end;
  }
  const std::string source = whole.substr(start, end - start);
  if (source.empty()) return SelectorError{1, text::Message("选择器为空")};
  // The first character decides: no CSS selector starts with "/" or "(". An XPath written as "./a"
  // is therefore read as CSS.
  const bool is_xpath = source[0] == '/' || source[0] == '(';
  std::string xpath;
  if (is_xpath) {
    xpath = source;
  } else {
    auto css = CssToXPath(source);
    if (auto* error = std::get_if<CssError>(&css)) {
      // The translator's offset counts from the trimmed text, so start is added back. With two
      // leading spaces before "中>", an error at byte 3 becomes byte 5, which is character 4.
      return SelectorError{CharacterPosition(whole, start + error->offset),
                           text::Utf8ToText(error->reason)};
    }
    xpath = std::get<std::string>(css);
  }
  // Compiled and run once over an empty page, so that what the XPath engine
  // refuses on evaluation, not only on compilation, is refused now too. (An
  // unknown function inside a predicate that no node reaches still passes:
  // it then matches nothing.)
  xmlDoc* probe = htmlNewDocNoDtD(nullptr, nullptr);
  XPathErrors errors;
  auto result = Evaluate(probe, reinterpret_cast<xmlNode*>(probe), xpath, errors);
  xmlFreeDoc(probe);
  if (errors.failed || !result) {
    // For CSS the engine's offset would point into the generated XPath, which the caller never
    // wrote, so the position falls back to the selector's first character.
    const std::size_t offset =
        is_xpath && errors.offset >= 0 ? static_cast<std::size_t>(errors.offset) : 0;
    return SelectorError{
        CharacterPosition(whole, start + std::min(offset, source.size())),
        text::Utf8ToText("XPath: " + (errors.message.empty() ? std::string("Invalid expression")
                                                             : errors.message))};
  }
  // An expression can be valid and still yield no nodes to select: "(1+2)" evaluates to a number
  // and is turned down here.
  if (result->type != XPATH_NODESET) {
    return SelectorError{CharacterPosition(whole, start), text::Message("XPath 的结果不是节点集")};
  }
  return Selector(std::move(xpath), is_xpath);
}

std::vector<xmlNode*> Select(const Document& document, const Selector& selector) {
  // libxml2 lays out xmlDoc and xmlNode with the same leading fields, so the document can serve as
  // the context node. The null scope switches the descendant filter off.
  return Matches(document.Doc(), reinterpret_cast<xmlNode*>(document.Doc()), nullptr, selector);
}

std::vector<xmlNode*> SelectWithin(xmlNode* scope, const Selector& selector) {
  if (scope == nullptr) return {};
  return Matches(scope->doc, scope, scope, selector);
}

}  // namespace ferrowick::html
