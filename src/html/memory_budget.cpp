#include "html/internal/memory_budget.h"

#include <libxml/HTMLparser.h>
#include <libxml/xmlmemory.h>
#include <malloc.h>

#include <cstdlib>
#include <cstring>
#include <mutex>

namespace ferrowick::html::internal {
namespace {

thread_local MemoryBudget* current = nullptr;

// The hooks count what the C library really hands out (malloc_usable_size), so
// memory allocated before the hooks were set, or while no budget was open, is
// freed and resized by them like any other.
void* Malloc(std::size_t size) {
  void* p = std::malloc(size);
  if (p != nullptr && current != nullptr) current->Add(malloc_usable_size(p));
  return p;
}

void Free(void* p) {
  if (p != nullptr && current != nullptr) current->Remove(malloc_usable_size(p));
  std::free(p);
}

void* Realloc(void* p, std::size_t size) {
  const std::size_t before = p != nullptr ? malloc_usable_size(p) : 0;
  void* q = std::realloc(p, size);
  if (q != nullptr && current != nullptr) {
    current->Remove(before);
    current->Add(malloc_usable_size(q));
  }
  return q;
}

char* Strdup(const char* s) {
  const std::size_t size = std::strlen(s) + 1;
  char* p = static_cast<char*>(Malloc(size));
  if (p != nullptr) std::memcpy(p, s, size);
  return p;
}

// The HTML parser calls its SAX callbacks when they are set, whatever
// disableSAX says; clearing them (the context owns its copy of the handler)
// leaves the tree as it is while the parser reads on.
void StopTree(htmlParserCtxtPtr context) {
  context->disableSAX = 1;
  xmlSAXHandler* sax = context->sax;
  if (sax == nullptr) return;
  sax->internalSubset = nullptr;
  sax->startElement = nullptr;
  sax->endElement = nullptr;
  sax->startElementNs = nullptr;
  sax->endElementNs = nullptr;
  sax->characters = nullptr;
  sax->ignorableWhitespace = nullptr;
  sax->cdataBlock = nullptr;
  sax->comment = nullptr;
  sax->processingInstruction = nullptr;
  sax->reference = nullptr;
}

void RouteAllocator() {
  static std::once_flag once;
  std::call_once(once, [] {
    xmlMemSetup(Free, Malloc, Realloc, Strdup);
    xmlInitParser();
  });
}

}  // namespace

MemoryBudget::MemoryBudget(std::size_t limit) : limit_(static_cast<long long>(limit)) {
  RouteAllocator();
  outer_ = current;
  current = this;
}

MemoryBudget::~MemoryBudget() { current = outer_; }

void MemoryBudget::Add(std::size_t bytes) {
  used_ += static_cast<long long>(bytes);
  if (used_ > peak_) peak_ = used_;
  if (used_ > limit_ && !spent_) {
    spent_ = true;
    if (context_ != nullptr) StopTree(static_cast<htmlParserCtxtPtr>(context_));
  }
}

}  // namespace ferrowick::html::internal
