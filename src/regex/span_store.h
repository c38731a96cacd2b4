// The spans a search collects, kept in fixed blocks of 4096: appending never
// copies what is stored, a page of thousands of matches takes a handful of
// allocations, and reading span i costs a shift and a mask.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "regex/replacement.h"

namespace ferrowick::regex {

class SpanStore {
 public:
  SpanStore() = default;
  SpanStore(SpanStore&&) = default;
  SpanStore& operator=(SpanStore&&) = default;

  void clear() { *this = SpanStore(); }
  std::size_t size() const { return size_; }

  void push_back(Span span) {
    if (next_ == end_) AddBlock();
    *next_++ = span;
    ++size_;
  }

  const Span& operator[](std::size_t i) const { return blocks_[i >> kBits][i & (kBlock - 1)]; }

 private:
  static constexpr std::size_t kBits = 12;
  static constexpr std::size_t kBlock = std::size_t{1} << kBits;

  void AddBlock() {
    // Left uninitialized: every span is written before it is read.
    blocks_.emplace_back(new Span[kBlock]);
    next_ = blocks_.back().get();
    end_ = next_ + kBlock;
  }

  std::vector<std::unique_ptr<Span[]>> blocks_;
  Span* next_ = nullptr;
  Span* end_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace ferrowick::regex
