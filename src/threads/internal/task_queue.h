// The pool's task queue: a first-in-first-out queue of packets shared by many
// workers, with a take that can wait with a time-out. Releasing the queue
// drops what it holds and makes every take, waiting or later, fail until it
// is opened again.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>

namespace ferrowick::threads::internal {

// One task (routine and two arguments), or an exit packet without routine.
struct Packet {
  int32_t first = -1;
  int32_t second = -1;
  std::function<void(int32_t, int32_t)> routine;  // empty: the exit marker
  bool IsExit() const { return !routine; }
};

class TaskQueue {
 public:
  enum class Take { kPacket, kTimedOut, kReleased };

  // Empties the queue and lets posts and takes work.
  void Open();
  // Drops every packet; posts fail and takes return kReleased from now on.
  void Release();
  // Appends at the back; false while released.
  bool Post(Packet packet);
  // Takes the front packet, waiting up to `timeout_ms` (left out: no limit).
  Take TakeFront(Packet* out, std::optional<int32_t> timeout_ms);

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<Packet> packets_;  // guarded by mutex_
  bool open_ = false;           // guarded by mutex_
  int waiting_ = 0;             // takers asleep; guarded by mutex_
};

}  // namespace ferrowick::threads::internal
