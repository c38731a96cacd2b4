// The output of the conversions into Text that write through a pointer: a
// Text grown as needed, written a few bytes ahead of what is counted, cut to
// what was written at the end.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>
#include <utility>

#include "text/text.h"

namespace ferrowick::text::internal {

class TextWriter {
 public:
  // Room for `expected` bytes to start with (the size of the input suits
  // text that is mostly ASCII or Chinese).
  explicit TextWriter(std::size_t expected) {
    out_.resize(expected + kSlack);
    at_ = out_.data();
    end_ = out_.data() + out_.size();
  }

  // A cursor with room for at least `bytes` bytes after it.
  char* Room(std::size_t bytes) {
    if (static_cast<std::size_t>(end_ - at_) < bytes) Grow(bytes);
    return at_;
  }
  // Counts `bytes` written at the cursor Room gave.
  void Advance(std::size_t bytes) { at_ += bytes; }
  void Append(std::string_view bytes) {
    std::memcpy(Room(bytes.size()), bytes.data(), bytes.size());
    Advance(bytes.size());
  }

  // The cursor and the end of the room, for the tightest loops: they keep
  // both in locals and hand the cursor back with Set.
  char* at() const { return at_; }
  char* end() const { return end_; }
  void Set(char* at) { at_ = at; }

  Text Take() && {
    out_.resize(static_cast<std::size_t>(at_ - out_.data()));
    return std::move(out_);
  }

  static constexpr std::size_t kSlack = 64;

 private:
  [[gnu::noinline]] void Grow(std::size_t bytes) {
    const std::size_t used = static_cast<std::size_t>(at_ - out_.data());
    out_.resize(std::max(out_.size() * 2, used + bytes + kSlack));
    at_ = out_.data() + used;
    end_ = out_.data() + out_.size();
  }

  Text out_;
  char* at_;
  char* end_;
};

}  // namespace ferrowick::text::internal
