// The stop request of one Thread object's thread: a flag that the thread's
// own waits (Pause, Event waits) look at, and a link to the event the thread
// waits on right now so that a request wakes it at once.
#pragma once

#include <atomic>
#include <mutex>

namespace ferrowick::threads {
class Event;
}  // namespace ferrowick::threads

namespace ferrowick::threads::internal {

class StopState {
 public:
  bool Requested() const { return requested_.load(std::memory_order_acquire); }
  // Sets the flag and wakes the thread when it waits on an event.
  void Request();
  // Called by a wait of the owning thread around its sleep.
  void EnterWait(Event* event);
  void LeaveWait();

 private:
  std::atomic<bool> requested_{false};
  std::mutex mutex_;
  Event* waiting_on_ = nullptr;  // guarded by mutex_
};

// The stop state of the calling thread; null on threads that no Thread object
// started (the window's thread, pool workers).
StopState* CurrentStopState();
void SetCurrentStopState(StopState* state);

}  // namespace ferrowick::threads::internal
