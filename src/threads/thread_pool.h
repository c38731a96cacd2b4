// The Thread pool: tasks (a routine and two integers) wait in one FIFO queue
// and run on core workers and on extra workers that a manager adds while more
// work waits than there are workers, up to a maximum. States: Closed (0),
// Running (1), Creating (2), Closing (3); changed only by compare-and-swap or
// atomic swap. Counters and state are atomic words; the workers know the pool
// only through a shared core, so a pool destroyed while its workers still end
// never leaves them on freed memory.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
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
  ~ThreadPool();  // performs Close(CloseMode::kDropNoWait)
  ThreadPool(const ThreadPool&) = delete;
  ThreadPool& operator=(const ThreadPool&) = delete;

  // Starts `minimum` core workers (left out 5, below 1 gives 1) and the
  // manager, when the pool is Closed. Maximum: left out 20, never below the
  // minimum. Idle time-out: left out 10000 ms, at least 100. Stack size: 0 or
  // left out is the platform default, else at least 8192 and truncated to a
  // multiple of 4096. Waits until the started workers have reported (at most
  // 2 ms per worker + 1 s per wait); true when at least one did, the pool is
  // then Running, possibly with fewer workers than the minimum. Five failed
  // worker starts in a row end the start-up.
  //   Create(3, 2) -> MaxWorkers() == 3;  Create(0) -> one worker
  bool Create(std::optional<int32_t> minimum = std::nullopt,
              std::optional<int32_t> maximum = std::nullopt,
              std::optional<int32_t> idle_timeout_ms = std::nullopt,
              std::optional<int32_t> pump = std::nullopt,
              std::optional<int32_t> stack_size = std::nullopt);
  // Shuts a Running pool down by `mode` (see CloseMode; a value outside the
  // four counts as kDropAndWait): opens the pause gate, posts one exit packet
  // per live worker plus one behind the queued tasks, and in the two waiting
  // modes waits until the last worker has torn the pool down. A time-out left
  // out or below 1 means no limit; at the time-out Close returns false and the
  // pool goes on closing by itself. pump = 1 pumps between waits of 20 ms.
  // True on a Closed pool; false while Creating or already Closing. On a
  // thread asked to stop, the waits end at once and the waiting modes return
  // false; the pool still closes.
  //   pool.Close(CloseMode::kRunAndWait)  // runs the queue, returns when Closed
  bool Close(CloseMode mode = CloseMode::kDropAndWait,
             std::optional<int32_t> timeout_ms = std::nullopt,
             std::optional<int32_t> pump = std::nullopt);
  // Closes the pause gate: each worker stops after its next take, holding
  // the packet (still counted as queued) until Resume. Running only.
  bool Pause();
  // Opens the pause gate. Running only.
  bool Resume();
  // Waits up to `timeout_ms` (left out: no limit) for the gate to be open;
  // false when not Running.
  bool WaitResumed(std::optional<int32_t> timeout_ms = std::nullopt);
  // Queues routine(first, second) when Running; wakes the manager when more
  // work is in hand than there are workers. False for an empty routine.
  bool QueueTask(TaskRoutine routine, int32_t first = 0, int32_t second = 0);
  // QueueTask for a routine given as the address of a void(int32_t, int32_t)
  // function; 0 gives false.
  bool QueueTaskAt(std::intptr_t routine_address, int32_t first = 0, int32_t second = 0);
  // Takes the auto-reset task-done signal that every finished task fires: a
  // task that ended before the call, with nobody waiting, satisfies it at
  // once; each firing satisfies one wait. Time-out left out (or -1 with
  // pump = 1): no limit. pump = 1 pumps between waits of 20 ms. False when
  // not Running, at the time-out, when the pool closes under the wait, and
  // on a thread asked to stop.
  bool WaitTaskDone(std::optional<int32_t> timeout_ms = std::nullopt,
                    std::optional<int32_t> pump = std::nullopt);
  // Fires the task-done signal by hand; false when not Running.
  bool SignalTaskDone();
  int32_t IdleWorkers() const;  // live count minus busy count
  int32_t BusyWorkers() const;
  int32_t QueuedTasks() const;
  int32_t LiveWorkers() const;
  int32_t MaxWorkers() const;
  bool IsDrained() const;  // nothing queued and nothing running
  PoolState State() const;
  int32_t IdleTimeout() const;  // milliseconds an extra worker waits for work
  int32_t StackSize() const;    // bytes reserved for workers started later; 0 default
  // The setters act only while Running.
  // Maximum n, or 1 when n is below 1 (not raised to the minimum).
  void SetMaxWorkers(int32_t n);
  // ms, or 100 when below 100.
  void SetIdleTimeout(int32_t ms);
  // For extra workers started later: 0 (or left out) is the platform
  // default; below 8192 gives 8192; else truncated to a multiple of 8192.
  //   10000 -> 8192, 20000 -> 16384
  void SetStackSize(std::optional<int32_t> bytes = std::nullopt);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace ferrowick::threads
