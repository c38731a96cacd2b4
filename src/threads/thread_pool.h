// The Thread pool: tasks (a routine and two integers) wait in one FIFO queue
// and run on core workers and on extra workers that a manager adds while more
// work waits than there are workers, up to a maximum. States: Closed (0),
// Running (1), Creating (2), Closing (3); changed only by compare-and-swap or
// atomic swap.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

namespace ferrowick::threads {

using TaskRoutine = std::function<void(int32_t, int32_t)>;

enum class PoolState : int32_t { kClosed = 0, kRunning = 1, kCreating = 2, kClosing = 3 };

// How Close treats queued and running work. A running task always runs to
// its end.
enum class CloseMode : int32_t {
  // Queued tasks are dropped; workers end at their next packet; Close waits
  // until the pool is Closed (or its time-out).
  kDropAndWait = 0,
  // Queued tasks run first, then the workers end; Close waits until Closed.
  kRunAndWait = 1,
  // Queued tasks are dropped; Close returns right after posting the exits.
  kDropNoWait = 2,
  // Queued tasks run first; Close returns right after posting the exits.
  kRunNoWait = 3,
};

class ThreadPool {
 public:
  ThreadPool();
  ~ThreadPool();  // performs Close(mode 2)
  ThreadPool(const ThreadPool&) = delete;
  ThreadPool& operator=(const ThreadPool&) = delete;

  bool Create(std::optional<int32_t> minimum = std::nullopt,
              std::optional<int32_t> maximum = std::nullopt,
              std::optional<int32_t> idle_timeout_ms = std::nullopt,
              std::optional<int32_t> pump = std::nullopt,
              std::optional<int32_t> stack_size = std::nullopt);
  // `mode` outside 0..3 counts as 0; a time-out left out or below 1 means no limit.
  bool Close(std::optional<int32_t> mode = std::nullopt,
             std::optional<int32_t> timeout_ms = std::nullopt,
             std::optional<int32_t> pump = std::nullopt);
  bool Pause();
  bool Resume();
  bool WaitResumed(std::optional<int32_t> timeout_ms = std::nullopt);
  bool QueueTask(TaskRoutine routine, int32_t first = 0, int32_t second = 0);
  bool QueueTaskAt(std::intptr_t routine_address, int32_t first = 0, int32_t second = 0);
  bool WaitTaskDone(std::optional<int32_t> timeout_ms = std::nullopt,
                    std::optional<int32_t> pump = std::nullopt);
  bool SignalTaskDone();
  int32_t IdleWorkers() const;
  int32_t BusyWorkers() const;
  int32_t QueuedTasks() const;
  int32_t LiveWorkers() const;
  int32_t MaxWorkers() const;
  bool IsDrained() const;
  int32_t State() const;
  void SetMaxWorkers(int32_t n);
  void SetIdleTimeout(int32_t ms);
  void SetStackSize(std::optional<int32_t> bytes = std::nullopt);

 private:
  struct Impl;
  Impl* impl_;
};

}  // namespace ferrowick::threads
