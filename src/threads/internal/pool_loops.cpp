// The threads of a pool: workers that take packets and the manager that adds
// extra workers while more work waits than there are workers.
#include "threads/internal/pool_core.h"
#include "threads/internal/spawn.h"

namespace ferrowick::threads::internal {

bool PoolCore::SpawnWorker(int32_t p, int32_t stack_bytes) {
  std::shared_ptr<PoolCore> self = shared_from_this();
  starting.fetch_add(1);
  const bool spawned = SpawnDetached([self, p] { self->WorkerLoop(p); },
                                     static_cast<size_t>(stack_bytes > 0 ? stack_bytes : 0));
  if (!spawned) starting.fetch_sub(1);
  return spawned;
}

void PoolCore::WorkerLoop(int32_t p) {
  live.fetch_add(1);
  starting.fetch_sub(1);
  if (state.load() != PoolState::kClosing) started.Set();
  for (;;) {
    Packet packet;
    const std::optional<int32_t> limit =
        p == 1 ? std::optional<int32_t>(idle_timeout_ms.load()) : std::nullopt;
    const TaskQueue::Take take = queue.TakeFront(&packet, limit);
    // A paused pool holds every worker here, with the packet it took.
    pause_gate.Wait(std::nullopt, false);
    if (run_flag.load() != 1 || take != TaskQueue::Take::kPacket || packet.IsExit()) break;
    busy.fetch_add(1);  // before the queued count falls: busy + queued never dips
    queued.fetch_sub(1);
    // A task that throws ends there; the worker goes on with the next one.
    // Tasks that have something to say about it catch and report it
    // themselves; this is the last boundary before std::terminate.
    try {
      packet.routine(packet.first, packet.second);
    } catch (...) {
    }
    busy.fetch_sub(1);
    task_done.Set();
  }
  if (live.fetch_sub(1) - 1 == 0) TearDown();
}

void PoolCore::TearDown() {
  queue.Release();
  task_done.Close();
  pause_gate.Close();
  grow.Close();
  run_flag.store(0);
  live.store(0);
  busy.store(0);
  queued.store(0);  // tasks dropped by the close never ran
  started.Set();
  started.Close();
  // Last: from here on a new Create may reuse the signals and the queue.
  state.exchange(PoolState::kClosed);
}

void PoolCore::ManagerLoop(uint64_t generation_at_start) {
  grow.Wait(std::nullopt, false);
  int failures = 0;
  for (;;) {
    if (state.load() != PoolState::kRunning || generation.load() != generation_at_start) return;
    if (GrowTest()) {
      if (SpawnWorker(1, stack_size.load())) {
        failures = 0;
        started.Wait(live.load() * 2 + 1000, false);
      } else if (++failures == 5) {
        // The system refuses more threads: stop asking for them.
        max_workers.store(live.load());
        failures = 0;
      }
    } else {
      grow.Wait(std::nullopt, false);
    }
    pause_gate.Wait(std::nullopt, false);
  }
}

}  // namespace ferrowick::threads::internal
