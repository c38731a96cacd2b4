// The spans a search collects, one row of groups + 1 spans a match, kept in
// blocks of 1024 rows: appending never copies what is stored, a page of
// thousands of matches takes a handful of allocations, and the span of a
// match and group is found with a shift and a mask.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "regex/internal/replacement.h"

namespace ferrowick::regex::internal {

class SpanStore {
 public:
  // Rows of `width` spans (the groups of the pattern and the whole match).
  explicit SpanStore(std::size_t width = 1) : width_(width) {}
  SpanStore(SpanStore&&) = default;
  SpanStore& operator=(SpanStore&&) = default;

  std::size_t rows() const { return rows_; }
  std::size_t width() const { return width_; }

  // Room for the next row, which the caller fills with `width` spans before
  // the next call. The cursor stays in a local of the caller's loop.
  Span* AppendRow() {
    if (next_ == end_) AddBlock();
    Span* row = next_;
    next_ += width_;
    ++rows_;
    return row;
  }

  // Span k of row `row`, both within range.
  const Span& at(std::size_t row, std::size_t k) const {
    return blocks_[row >> kBits][(row & (kRows - 1)) * width_ + k];
  }

 private:
  static constexpr std::size_t kBits = 10;
  static constexpr std::size_t kRows = std::size_t{1} << kBits;

  void AddBlock() {
    // Left uninitialized: every span of a row is written before it is read.
    blocks_.emplace_back(new Span[kRows * width_]);
    next_ = blocks_.back().get();
    end_ = next_ + kRows * width_;
  }

  std::size_t width_;
  std::vector<std::unique_ptr<Span[]>> blocks_;
  Span* next_ = nullptr;
  Span* end_ = nullptr;
  std::size_t rows_ = 0;
};

}  // namespace ferrowick::regex::internal
