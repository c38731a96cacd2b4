// A stop request for one posting run: the stop button and ferrowick-run's
// stop signal set it, and the run's waits between posts end at once when it
// is set. Shared by the copies of the run's context.
#pragma once

#include <condition_variable>
#include <mutex>

namespace ferrowick::publish {

class PostingStop {
 public:
  // Any thread; every wait, now and later, ends at once.
  void Request();
  bool Requested() const;
  // Waits up to `ms` milliseconds; false when the stop was requested (at once
  // if it already was), true after the whole time.
  bool Wait(int ms);

 private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  bool requested_ = false;
};

}  // namespace ferrowick::publish
