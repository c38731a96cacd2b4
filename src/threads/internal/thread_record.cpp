/*
 * Carries a started thread from its first step to its end through a shared record, and finds such
 * records by handle or by thread id. Other threads reach the running one through the record's
 * start gate, message queue and stop state, and learn of its end from the ended event, which fires
 * last.
 */
#include "threads/internal/thread_record.h"

#include <unistd.h>

#include <unordered_map>

#include "threads/wait.h"

namespace ferrowick::threads::internal {

namespace {

// A handle entry keeps its record alive until ReleaseHandle; an id entry holds it weakly and goes
// when the thread's body finishes.
struct Tables {
  std::mutex mutex;
  std::unordered_map<ThreadHandle, std::shared_ptr<ThreadRecord>> handles;
  std::unordered_map<int32_t, std::weak_ptr<ThreadRecord>> ids;
  // Handle values grow by 4 from 0x1000, so they are never 0 (Empty) or 1
  // (Claimed) and are never handed out twice.
  ThreadHandle next_handle = 0x1000;
};

thread_local ThreadRecord* current_record = nullptr;

Tables& GetTables() {
  // Never destroyed, so threads still running while the process exits can go on using it after
  // static destructors have run.
  static Tables* tables = new Tables;  // lives until the process ends
  return *tables;
}

}  // namespace

ThreadRecord::ThreadRecord(bool suspended)
    : start_gate(Event::Kind::kManualReset, !suspended),
      suspend_count_(suspended ? 1 : 0),
      released_(!suspended) {}

bool ThreadRecord::Suspend() {
  std::lock_guard lock(gate_mutex_);
  if (released_) return false;  // a running thread cannot be held from outside
  ++suspend_count_;
  return true;
}

bool ThreadRecord::Resume() {
  std::lock_guard lock(gate_mutex_);
  if (released_) return true;  // nothing to resume, as for a thread never suspended
  // A thread created suspended (count 1) and suspended once more (count 2) needs two Resume calls
  // before the gate opens.
  if (--suspend_count_ == 0) {
    released_ = true;
    start_gate.Set();
  }
  return true;
}

bool ThreadRecord::Post(const ThreadMessage& message) {
  {
    std::lock_guard lock(message_mutex_);
    if (!accepting_) return false;
    messages_.push_back(message);
  }
  message_arrived.Set();
  return true;
}

bool ThreadRecord::Take(ThreadMessage* out, std::optional<int32_t> timeout_ms) {
  // Fixed once, so wakes that bring no message do not lengthen the wait; -1 stands for no limit.
  const int64_t deadline = timeout_ms && *timeout_ms >= 0 ? NowMs() + *timeout_ms : -1;
  for (;;) {
    {
      std::lock_guard lock(message_mutex_);
      if (!messages_.empty()) {
        *out = messages_.front();
        messages_.pop_front();
        return true;
      }
    }
    std::optional<int64_t> left;
    if (deadline >= 0) {
      left = deadline - NowMs();
      if (*left < 0) return false;
    }
    // Several posts can merge into one firing, and a firing can outlast its message, so each wake
    // only leads back to the queue, which decides.
    if (message_arrived.Wait(left) == WaitResult::kStopped) return false;
  }
}

void RunThreadBody(const std::shared_ptr<ThreadRecord>& record, const ThreadRoutine& routine,
                   int32_t parameter) {
  // Set before the start gate, so that a stop request can also wake a thread still held there.
  SetCurrentStopState(&record->stop);
  current_record = record.get();
  const pid_t tid = gettid();
  {
    Tables& tables = GetTables();
    std::lock_guard lock(tables.mutex);
    tables.ids[tid] = record;
  }
  record->tid.store(tid);
  // Fired once the table entry and tid are in place, so a thread that waited for it can use both.
  record->id_known.Set();

  int32_t code = 0;
  if (record->start_gate.Wait() == WaitResult::kSignaled) {
    // A routine that throws ends the thread as a routine that returned
    // kThrewExitCode: the record still ends, so every wait on it returns.
    try {
      code = routine(parameter);
    } catch (...) {
      code = kThrewExitCode;
    }
  }
  // Replaces whatever the routine returned, kThrewExitCode included.
  if (record->stop.Requested()) code = 0;  // as a thread ended from outside

  {
    Tables& tables = GetTables();
    std::lock_guard lock(tables.mutex);
    // Removed while this thread still runs: afterwards the system may give the same id to a new
    // thread, whose entry must stay.
    tables.ids.erase(tid);
  }
  {
    // Post checks accepting_ under the same lock, so a message is either cleared here or refused,
    // never left behind.
    std::lock_guard lock(record->message_mutex_);
    record->accepting_ = false;
    record->messages_.clear();
  }
  SetCurrentStopState(nullptr);
  current_record = nullptr;
  // Stored before ended fires, so a thread that saw it fire reads the final code and not
  // kStillActive.
  record->exit_code.store(code);
  record->ended.Set();
}

ThreadRecord* CurrentThreadRecord() { return current_record; }

ThreadHandle RegisterHandle(std::shared_ptr<ThreadRecord> record) {
  Tables& tables = GetTables();
  std::lock_guard lock(tables.mutex);
  const ThreadHandle handle = tables.next_handle;
  tables.next_handle += 4;
  tables.handles.emplace(handle, std::move(record));
  return handle;
}

std::shared_ptr<ThreadRecord> FindHandle(ThreadHandle handle) {
  Tables& tables = GetTables();
  std::lock_guard lock(tables.mutex);
  auto it = tables.handles.find(handle);
  return it == tables.handles.end() ? nullptr : it->second;
}

bool ReleaseHandle(ThreadHandle handle) {
  std::shared_ptr<ThreadRecord> released;  // destroyed outside the lock
  Tables& tables = GetTables();
  std::lock_guard lock(tables.mutex);
  auto it = tables.handles.find(handle);
  if (it == tables.handles.end()) return false;
  released = std::move(it->second);
  tables.handles.erase(it);
  return true;
}

std::shared_ptr<ThreadRecord> FindThreadId(int32_t id) {
  Tables& tables = GetTables();
  std::lock_guard lock(tables.mutex);
  auto it = tables.ids.find(id);
  // Gives null for a record already destroyed, just as for an unknown id.
  return it == tables.ids.end() ? nullptr : it->second.lock();
}

}  // namespace ferrowick::threads::internal
