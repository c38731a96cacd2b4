// The memory bound of a parse: while a MemoryBudget is open on a thread,
// every allocation libxml2 makes on that thread is counted against it. When
// the count passes the limit the budget is spent: the parser context given to
// it stops building its tree (its SAX callbacks are switched off), so the
// parse runs to the end of the input without growing, and the caller throws
// the partial tree away. libxml2's allocator is routed through the counting
// functions once per process, the first time a budget opens; with no budget
// open they are the C library's own.
#pragma once

#include <cstddef>

namespace ferrowick::html::internal {

class MemoryBudget {
 public:
  explicit MemoryBudget(std::size_t limit);
  ~MemoryBudget();
  MemoryBudget(const MemoryBudget&) = delete;
  MemoryBudget& operator=(const MemoryBudget&) = delete;

  // The context to stop when the budget is spent (the parse's own).
  void Watch(void* parser_context) { context_ = parser_context; }
  bool Spent() const { return spent_; }
  std::size_t Peak() const { return peak_ > 0 ? static_cast<std::size_t>(peak_) : 0; }

  // Called by the allocation hooks.
  void Add(std::size_t bytes);
  void Remove(std::size_t bytes) { used_ -= static_cast<long long>(bytes); }

 private:
  long long limit_;
  long long used_ = 0;
  long long peak_ = 0;
  bool spent_ = false;
  void* context_ = nullptr;
  MemoryBudget* outer_ = nullptr;
};

}  // namespace ferrowick::html::internal
