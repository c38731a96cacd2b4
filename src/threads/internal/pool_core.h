// The shared state of a Thread pool and the loops of its threads. Workers and
// the manager hold the core alive, so a pool object destroyed while its
// threads still end never leaves them on freed memory.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

#include "threads/event.h"
#include "threads/internal/task_queue.h"
#include "threads/thread_pool.h"

namespace ferrowick::threads::internal {

struct PoolCore : std::enable_shared_from_this<PoolCore> {
  // The grow test: fewer workers than the maximum, and more work (running
  // and queued) than workers. Workers count from their start on, before
  // they report as live, so a late report never lets the pool overshoot.
  bool GrowTest() const {
    const int32_t workers = live.load() + starting.load();
    return workers < max_workers.load() && busy.load() + queued.load() > workers;
  }

  // Starts a worker thread: p = 0 core, p = 1 extra (ends when idle).
  bool SpawnWorker(int32_t p, int32_t stack_bytes);
  void WorkerLoop(int32_t p);
  void ManagerLoop(uint64_t generation_at_start);
  // Run by the last worker: releases the queue and the signals (firing the
  // started signal first, which wakes a waiting Close), zeroes the counts,
  // and only then sets the state Closed, after which a new Create may run.
  void TearDown();

  std::atomic<PoolState> state{PoolState::kClosed};
  // Counts Creates, so a manager left over from an earlier run never acts
  // for a later one, and a Close can tell that a new run began.
  std::atomic<uint64_t> generation{0};
  // Each on its own cache line: the queue's lock is written for every
  // packet, while the flags and signals below are read for every packet.
  alignas(64) TaskQueue queue;
  alignas(64) std::atomic<int32_t> run_flag{0};
  Event grow{Event::Kind::kAutoReset, false};
  Event started{Event::Kind::kAutoReset, false};
  alignas(64) Event task_done{Event::Kind::kAutoReset, false};
  alignas(64) Event pause_gate{Event::Kind::kManualReset, true};
  // Fired when the manager thread of the current run ends. Written by
  // Create and read by Close, which the state word keeps apart.
  std::shared_ptr<Event> manager_ended;
  alignas(64) std::atomic<int32_t> live{0};
  // Worker threads started and not yet counted as live. Never reset: each
  // start adds one that its worker (or the failed start) takes back.
  std::atomic<int32_t> starting{0};
  alignas(64) std::atomic<int32_t> busy{0};
  alignas(64) std::atomic<int32_t> queued{0};
  alignas(64) std::atomic<int32_t> max_workers{0};
  std::atomic<int32_t> idle_timeout_ms{0};
  std::atomic<int32_t> stack_size{0};
};

}  // namespace ferrowick::threads::internal
