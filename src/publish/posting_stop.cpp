#include "publish/posting_stop.h"

#include <chrono>

namespace ferrowick::publish {

void PostingStop::Request() {
  {
    std::lock_guard lock(mutex_);
    requested_ = true;
  }
  changed_.notify_all();
}

bool PostingStop::Requested() const {
  std::lock_guard lock(mutex_);
  return requested_;
}

bool PostingStop::Wait(int ms) {
  std::unique_lock lock(mutex_);
  return !changed_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return requested_; });
}

}  // namespace ferrowick::publish
