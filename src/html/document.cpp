/*
 * Builds a libxml2 tree from a page and holds it to a memory bound. Both factories meet in Parse,
 * which counts attributes first, then parses inside a MemoryBudget, and puts an empty document in
 * place of a tree that failed or overspent. The resulting Document owns its xmlDoc, and a move
 * hands that pointer on.
 */
#include "html/document.h"

#include <libxml/HTMLparser.h>
#include <libxml/HTMLtree.h>
#include <libxml/tree.h>

#include <climits>
#include <utility>

#include "html/internal/attribute_count.h"
#include "html/internal/memory_budget.h"
#include "html/internal/text_runs.h"
#include "text/codecs.h"

namespace ferrowick::html {
namespace {

constexpr int kParseOptions = HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING |
                              HTML_PARSE_NONET | HTML_PARSE_COMPACT | HTML_PARSE_IGNORE_ENC;

xmlDoc* EmptyDocument() {
  xmlDoc* doc = htmlNewDocNoDtD(nullptr, nullptr);
  if (doc != nullptr) doc->encoding = xmlStrdup(BAD_CAST "UTF-8");
  return doc;
}

}  // namespace

Document Document::FromText(std::string_view text) {
  return Parse(internal::TextRunsToUtf8(text), text.size());
}

Document Document::FromUtf8(std::string_view utf8) { return Parse(utf8, utf8.size()); }

Document Document::Parse(std::string_view utf8, std::size_t page_bytes) {
  // The bound follows the page as it was given, before any conversion: 1,000,000 bytes allow
  // 10,000,000, while 100,000 would allow 1,000,000 and are raised to 4,194,304.
  std::size_t limit = page_bytes * kMemoryFactor;
  if (limit < kMemoryFloor) limit = kMemoryFloor;
  xmlDoc* doc = nullptr;
  bool refused = false;
  std::size_t peak = 0;
  if (internal::MostAttributes(utf8) > kMostAttributes) {
    refused = true;
  } else if (!utf8.empty() && utf8.size() <= static_cast<std::size_t>(INT_MAX)) {
    // Opened before the parser context exists, so the context's own allocations count too.
    internal::MemoryBudget budget(limit);
    htmlParserCtxtPtr context = htmlNewParserCtxt();
    if (context != nullptr) {
      budget.Watch(context);
      doc = htmlCtxtReadMemory(context, utf8.data(), static_cast<int>(utf8.size()), nullptr,
                               "UTF-8", kParseOptions);
      htmlFreeParserCtxt(context);
    }
    if (budget.Spent()) {
      if (doc != nullptr) xmlFreeDoc(doc);
      doc = nullptr;
      refused = true;
    }
    peak = budget.Peak();
  }
  // The budget's scope has closed here, so the replacement document is not charged to it.
  if (doc == nullptr) doc = EmptyDocument();
  if (doc != nullptr && doc->encoding == nullptr) doc->encoding = xmlStrdup(BAD_CAST "UTF-8");
  return Document(doc, refused, peak);
}

Document::Document(Document&& other) noexcept
    : doc_(std::exchange(other.doc_, nullptr)),
      refused_(other.refused_),
      peak_bytes_(other.peak_bytes_) {}

Document& Document::operator=(Document&& other) noexcept {
  if (this != &other) {
    // The old tree goes first, and node pointers into it with it; without the self-check this
    // would free the tree being kept.
    if (doc_ != nullptr) xmlFreeDoc(doc_);
    doc_ = std::exchange(other.doc_, nullptr);
    refused_ = other.refused_;
    peak_bytes_ = other.peak_bytes_;
  }
  return *this;
}

Document::~Document() {
  if (doc_ != nullptr) xmlFreeDoc(doc_);
}

xmlNode* Document::Root() const { return doc_ != nullptr ? xmlDocGetRootElement(doc_) : nullptr; }

}  // namespace ferrowick::html
