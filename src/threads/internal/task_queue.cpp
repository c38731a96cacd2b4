/*
 * Guards a deque with one mutex and lets takers sleep on a condition variable while it is empty.
 * Post wakes one taker if some sleep; Release wakes all of them, and they leave with kReleased.
 */
#include "threads/internal/task_queue.h"

#include <chrono>

namespace ferrowick::threads::internal {

void TaskQueue::Open() {
  std::lock_guard lock(mutex_);
  packets_.clear();
  open_ = true;
}

void TaskQueue::Release() {
  std::deque<Packet> dropped;  // their routines are destroyed outside the lock
  {
    std::lock_guard lock(mutex_);
    dropped.swap(packets_);
    open_ = false;
    cv_.notify_all();
  }
}

bool TaskQueue::Post(Packet packet) {
  std::unique_lock lock(mutex_);
  if (!open_) return false;
  packets_.push_back(std::move(packet));
  // Read under the lock: a taker not counted yet has still to check the queue and can find this
  // packet there.
  const bool wake = waiting_ > 0;
  lock.unlock();
  if (wake) cv_.notify_one();
  return true;
}

TaskQueue::Take TaskQueue::TakeFront(Packet* out, std::optional<int32_t> timeout_ms) {
  std::unique_lock lock(mutex_);
  auto ready = [this] { return !open_ || !packets_.empty(); };
  if (!ready()) {
    ++waiting_;
    if (!timeout_ms.has_value()) {
      cv_.wait(lock, ready);
    } else {
      cv_.wait_for(lock, std::chrono::milliseconds(*timeout_ms), ready);
    }
    --waiting_;
  }
  if (!open_) return Take::kReleased;
  // Decided by the queue and not by the clock, so a packet that came with the deadline is still
  // taken.
  if (packets_.empty()) return Take::kTimedOut;
  *out = std::move(packets_.front());
  packets_.pop_front();
  return Take::kPacket;
}

}  // namespace ferrowick::threads::internal
