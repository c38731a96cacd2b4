// What stands behind a Thread object's handle: the shared completion state
// of one started thread, and the process-wide tables that turn handle words
// and thread ids into it. A handle that is not (or no longer) in the table
// behaves as an invalid platform handle: waits on it fail.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>

#include "threads/event.h"
#include "threads/internal/stop_state.h"
#include "threads/thread.h"

namespace ferrowick::threads::internal {

// The exit code of a thread that still runs (the platform's STILL_ACTIVE).
inline constexpr int32_t kStillActive = 259;

struct ThreadRecord {
  explicit ThreadRecord(bool suspended);

  // Start gate: a thread created suspended waits here before its routine.
  // Suspend adds to the count only while the routine has not begun.
  bool Suspend();
  bool Resume();

  // Queues a message for the thread; false once the thread has ended.
  bool Post(const ThreadMessage& message);
  bool Take(ThreadMessage* out, std::optional<int32_t> timeout_ms);

  Event ended{Event::Kind::kManualReset, false};
  std::atomic<int32_t> exit_code{kStillActive};
  StopState stop;
  Event start_gate;
  Event id_known{Event::Kind::kManualReset, false};
  std::atomic<pid_t> tid{0};

 private:
  std::mutex gate_mutex_;
  int suspend_count_;  // guarded by gate_mutex_
  bool released_;      // the routine may run; guarded by gate_mutex_

  std::mutex message_mutex_;
  std::deque<ThreadMessage> messages_;  // guarded by message_mutex_
  bool accepting_ = true;               // guarded by message_mutex_
  Event message_arrived{Event::Kind::kAutoReset, false};

  friend void RunThreadBody(const std::shared_ptr<ThreadRecord>&, const ThreadRoutine&, int32_t);
};

// The body of every Thread object's thread: publishes its id, waits at the
// start gate, runs the routine unless a stop request came first, and marks
// the record ended. A thread asked to stop ends with exit code 0.
void RunThreadBody(const std::shared_ptr<ThreadRecord>& record, const ThreadRoutine& routine,
                   int32_t parameter);

// The record of the calling thread; null on threads that no Thread object
// started.
ThreadRecord* CurrentThreadRecord();

// The handle table: one entry per handle that some object may still own.
ThreadHandle RegisterHandle(std::shared_ptr<ThreadRecord> record);
std::shared_ptr<ThreadRecord> FindHandle(ThreadHandle handle);
bool ReleaseHandle(ThreadHandle handle);  // false for an unknown handle

// Running threads by thread id, for posting messages.
std::shared_ptr<ThreadRecord> FindThreadId(int32_t id);

}  // namespace ferrowick::threads::internal
