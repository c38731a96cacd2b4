#include "threads/thread_pool.h"

#include <algorithm>
#include <memory>
#include <thread>

#include "threads/internal/pool_core.h"
#include "threads/internal/spawn.h"
#include "threads/wait.h"

namespace ferrowick::threads {

namespace {

using internal::Packet;
using internal::PoolCore;
using internal::SpawnDetached;

constexpr int32_t kManagerStack = 8192;
constexpr int kPollMs = 20;

// An absent flag compares unequal to 1, so left out and any other number both mean no.
bool IsOne(std::optional<int32_t> flag) { return flag == 1; }

// Create's stack rule: 0 or left out is the platform default; else at least
// 8192, truncated down to a multiple of 4096.
int32_t CreateStackSize(std::optional<int32_t> requested) {
  if (!requested.has_value() || *requested == 0) return 0;
  if (*requested < 8192) return 8192;
  return *requested / 4096 * 4096;
}

}  // namespace

struct ThreadPool::Impl {
  // The manager's closure holds a share too, so the core can outlive this Impl.
  std::shared_ptr<PoolCore> core = std::make_shared<PoolCore>();
};

ThreadPool::ThreadPool() : impl_(std::make_unique<Impl>()) {}

// Threads still ending keep the core alive after the Impl goes.
ThreadPool::~ThreadPool() { Close(CloseMode::kDropNoWait); }

bool ThreadPool::Create(std::optional<int32_t> minimum, std::optional<int32_t> maximum,
                        std::optional<int32_t> idle_timeout_ms, std::optional<int32_t> pump,
                        std::optional<int32_t> stack_size) {
  PoolCore& c = *impl_->core;
  PoolState expected = PoolState::kClosed;
  if (!c.state.compare_exchange_strong(expected, PoolState::kCreating)) return false;
  // Numbers this run, so that a Close still waiting can tell a reopened pool from its own.
  // fetch_add returns the old value, hence the + 1.
  const uint64_t generation = c.generation.fetch_add(1) + 1;

  const int32_t min_workers = std::max(minimum.value_or(5), 1);
  // The minimum is settled first because it is the floor here: a minimum of 30 with no maximum
  // gives 30, not 20.
  const int32_t max_workers = std::max(maximum.value_or(20), min_workers);
  const int32_t idle = std::max(idle_timeout_ms.value_or(10000), 100);
  const int32_t stack = CreateStackSize(stack_size);
  c.max_workers.store(max_workers);
  c.idle_timeout_ms.store(idle);
  c.stack_size.store(stack);

  // Queue and signals are reopened before any thread starts, since those threads use them. The
  // pause gate begins open, the others unset.
  c.queue.Open();
  c.grow.Reopen(false);
  c.started.Reopen(false);
  c.task_done.Reopen(false);
  c.pause_gate.Reopen(true);
  // A fresh event for each run, also held by the manager's closure, so a manager that ends late
  // sets its own event and not that of a later run.
  auto manager_ended = std::make_shared<Event>(Event::Kind::kManualReset, false);
  c.manager_ended = manager_ended;
  std::shared_ptr<PoolCore> self = impl_->core;
  const bool manager = SpawnDetached(
      [self, generation, manager_ended] {
        self->ManagerLoop(generation);
        manager_ended->Set();
      },
      kManagerStack);
  // The state goes to Closed last; earlier, another Create could claim the pool while its signals
  // are still being closed.
  auto release_all = [&c] {
    c.queue.Release();
    c.grow.Close();
    c.started.Close();
    c.task_done.Close();
    c.pause_gate.Close();
    c.run_flag.store(0);
    c.state.exchange(PoolState::kClosed);
  };
  if (!manager) {
    release_all();
    return false;
  }

  c.run_flag.store(1);
  // Zeroed before the first worker is spawned, so nothing a new worker counts gets wiped.
  c.live.store(0);
  c.busy.store(0);
  c.queued.store(0);

  int32_t started = 0;
  int failures = 0;
  // A failed spawn uses up its attempt and is not retried; a success resets the failure count.
  // With a minimum below 5, the loop ends before the failure limit can be reached.
  for (int32_t attempt = 0; attempt < min_workers; ++attempt) {
    if (c.SpawnWorker(0, stack)) {
      ++started;
      failures = 0;
    } else if (++failures == 5) {
      break;
    }
    if (IsOne(pump)) Pump();
  }
  if (started > 0) {
    // A signal only wakes the loop; the live count decides. Each signal also restarts the limit,
    // which for 5 workers is 5 * 2 + 1000 = 1010 ms.
    while (c.started.Wait(started * 2 + 1000, false) == WaitResult::kSignaled &&
           c.live.load() < started) {
      if (IsOne(pump)) Pump();
    }
  }

  if (c.live.load() == 0) {
    // Nobody works: wake the manager so it sees the pool is not running and
    // ends, give it a moment, then undo everything.
    c.grow.Set();
    // At most 11 waits of 20 ms, about 220 ms, after which the start-up is undone even if the
    // manager has not ended.
    for (int poll = 0; poll < 11; ++poll) {
      if (manager_ended->Wait(kPollMs, false) == WaitResult::kSignaled) break;
      if (IsOne(pump)) Pump();
    }
    release_all();
    return false;
  }
  // Until this step, QueueTask and the other calls that need a Running pool refuse.
  c.state.exchange(PoolState::kRunning);
  return true;
}

bool ThreadPool::Close(CloseMode mode, std::optional<int32_t> timeout_ms,
                       std::optional<int32_t> pump) {
  PoolCore& c = *impl_->core;
  PoolState was = PoolState::kRunning;
  if (!c.state.compare_exchange_strong(was, PoolState::kClosing)) return was == PoolState::kClosed;
  const uint64_t generation = c.generation.load();
  // A value outside the four modes counts as kDropAndWait.
  const bool runs_queue = mode == CloseMode::kRunAndWait || mode == CloseMode::kRunNoWait;
  const bool waits = mode != CloseMode::kDropNoWait && mode != CloseMode::kRunNoWait;
  if (!runs_queue) c.run_flag.store(0);

  c.task_done.Set();
  c.started.Set();
  c.grow.Set();
  c.pause_gate.Set();

  // Give the manager time to end. A stop request of the calling thread cuts
  // every wait short; the exits are still posted so the pool closes anyway.
  bool stopped = false;
  std::shared_ptr<Event> manager_ended = c.manager_ended;
  for (int poll = 0; poll < 21 && !stopped; ++poll) {
    const WaitResult r = manager_ended->Wait(kPollMs);
    if (r == WaitResult::kSignaled) break;
    stopped = r == WaitResult::kStopped;
    if (IsOne(pump) && poll < 20) Pump();
  }
  c.manager_ended.reset();

  while (c.started.TryTake()) {
  }

  const int32_t live = c.live.load();
  for (int32_t i = 0; i <= live; ++i) {
    c.queue.Post(Packet{});
    if (IsOne(pump) && i > 0 && i % 100 == 0) Pump();
  }
  if (!waits) return true;
  if (stopped) return false;

  // Wait until the last worker's teardown has set the state Closed (or a
  // later Create has already reused the pool).
  auto closed = [&c, generation] {
    return c.state.load() == PoolState::kClosed || c.generation.load() != generation;
  };
  const bool limited = timeout_ms.has_value() && *timeout_ms > 0;
  const int64_t begin = NowMs();
  while (!closed()) {
    WaitResult r;
    if (IsOne(pump)) {
      if (limited && NowMs() - begin > *timeout_ms) return false;
      r = c.started.Wait(kPollMs);
      Pump();
      if (r == WaitResult::kTimedOut) continue;
    } else {
      std::optional<int64_t> left;
      if (limited) left = std::max<int64_t>(*timeout_ms - (NowMs() - begin), 0);
      r = c.started.Wait(left);
      if (r == WaitResult::kTimedOut) return closed();
    }
    if (r == WaitResult::kStopped) return false;
    if (r == WaitResult::kClosed && !closed()) {
      // The teardown has released the signal and is about to set the state
      // Closed, its very last step.
      std::this_thread::yield();
    }
  }
  return true;
}

bool ThreadPool::Pause() {
  PoolCore& c = *impl_->core;
  if (c.state.load() != PoolState::kRunning) return false;
  // Affects workers at the gate; a task already running is not interrupted.
  c.pause_gate.Reset();
  return true;
}

bool ThreadPool::Resume() {
  PoolCore& c = *impl_->core;
  if (c.state.load() != PoolState::kRunning) return false;
  c.pause_gate.Set();
  return true;
}

bool ThreadPool::WaitResumed(std::optional<int32_t> timeout_ms) {
  PoolCore& c = *impl_->core;
  if (c.state.load() != PoolState::kRunning) return false;
  std::optional<int64_t> limit;
  if (timeout_ms.has_value()) limit = *timeout_ms;
  // Close opens the gate as well, so true can also mean that the pool is shutting down.
  return c.pause_gate.Wait(limit) == WaitResult::kSignaled;
}

bool ThreadPool::QueueTask(TaskRoutine routine, int32_t first, int32_t second) {
  PoolCore& c = *impl_->core;
  if (c.state.load() != PoolState::kRunning || !routine) return false;
  // Counted before posting, because a worker may take the packet at once and count it down; the
  // other order could show a negative number. A refused post takes the count back.
  c.queued.fetch_add(1);
  const bool posted = c.queue.Post(Packet{first, second, std::move(routine)});
  if (!posted) c.queued.fetch_sub(1);
  if (c.GrowTest()) c.grow.Set();
  return posted;
}

bool ThreadPool::QueueTaskAt(std::intptr_t routine_address, int32_t first, int32_t second) {
  if (routine_address == 0) return false;
  return QueueTask(reinterpret_cast<void (*)(int32_t, int32_t)>(routine_address), first, second);
}

bool ThreadPool::WaitTaskDone(std::optional<int32_t> timeout_ms, std::optional<int32_t> pump) {
  PoolCore& c = *impl_->core;
  if (c.state.load() != PoolState::kRunning) return false;
  if (IsOne(pump)) {
    // Only -1 means no limit in this branch; another negative such as -5 gives up after the first
    // wait that times out.
    const bool limited = timeout_ms.has_value() && *timeout_ms != -1;
    const int64_t begin = NowMs();
    for (;;) {
      Pump();
      const WaitResult r = c.task_done.Wait(kPollMs);
      if (r == WaitResult::kSignaled) return true;
      if (r != WaitResult::kTimedOut) return false;
      // With a limit of 30 ms the check passes after about 20 ms and fails after about 40, so the
      // call ends late rather than early.
      if (limited && NowMs() - begin > *timeout_ms) return false;
    }
  }
  std::optional<int64_t> limit;
  if (timeout_ms.has_value()) limit = *timeout_ms;
  return c.task_done.Wait(limit) == WaitResult::kSignaled;
}

bool ThreadPool::SignalTaskDone() {
  PoolCore& c = *impl_->core;
  if (c.state.load() != PoolState::kRunning) return false;
  c.task_done.Set();
  return true;
}

int32_t ThreadPool::IdleWorkers() const {
  const PoolCore& c = *impl_->core;
  // Two separate loads, not one snapshot, so the difference can be briefly off while workers
  // change state.
  return c.live.load() - c.busy.load();
}
int32_t ThreadPool::BusyWorkers() const { return impl_->core->busy.load(); }
int32_t ThreadPool::QueuedTasks() const { return impl_->core->queued.load(); }
int32_t ThreadPool::LiveWorkers() const { return impl_->core->live.load(); }
int32_t ThreadPool::MaxWorkers() const { return impl_->core->max_workers.load(); }
bool ThreadPool::IsDrained() const {
  const PoolCore& c = *impl_->core;
  // Holds only for the moment of reading; another thread may queue a task right after.
  return c.queued.load() == 0 && c.busy.load() == 0;
}
PoolState ThreadPool::State() const { return impl_->core->state.load(); }
int32_t ThreadPool::IdleTimeout() const { return impl_->core->idle_timeout_ms.load(); }
int32_t ThreadPool::StackSize() const { return impl_->core->stack_size.load(); }

void ThreadPool::SetMaxWorkers(int32_t n) {
  PoolCore& c = *impl_->core;
  if (c.state.load() != PoolState::kRunning) return;
  c.max_workers.store(std::max(n, 1));
  // A raised maximum may allow workers for tasks already waiting, so the manager is woken without
  // a new task. Lowering it ends no worker here.
  if (c.GrowTest()) c.grow.Set();
}

void ThreadPool::SetIdleTimeout(int32_t ms) {
  PoolCore& c = *impl_->core;
  if (c.state.load() != PoolState::kRunning) return;
  c.idle_timeout_ms.store(std::max(ms, 100));
}

void ThreadPool::SetStackSize(std::optional<int32_t> bytes) {
  PoolCore& c = *impl_->core;
  if (c.state.load() != PoolState::kRunning) return;
  const int32_t v = bytes.value_or(0);
  // Rounds to 8192, unlike Create's 4096: 12288 stays 12288 there but becomes 8192 here. Negative
  // sizes give 8192.
  c.stack_size.store(v == 0 ? 0 : v < 8192 ? 8192 : v / 8192 * 8192);
}

}  // namespace ferrowick::threads
