// A Text that several threads read and write: each read is a whole copy of
// the last whole write, never a half-written value. The link rule is one: the
// window's thread sets it, and each run copies it into its rules when it
// starts.
#pragma once

#include <mutex>
#include <string>
#include <utility>

#include "text/text.h"

namespace ferrowick::scrape {

class SharedText {
 public:
  SharedText() = default;
  explicit SharedText(text::Text initial) : value_(std::move(initial)) {}

  text::Text Get() const {
    std::lock_guard lock(mutex_);
    return value_;
  }
  void Set(text::Text value) {
    std::lock_guard lock(mutex_);
    value_ = std::move(value);
  }

 private:
  mutable std::mutex mutex_;
  text::Text value_;
};

}  // namespace ferrowick::scrape
