// Closing the pool in its four modes, with a time-out and with pumping, and
// destroying a pool whose task still runs.
#include <atomic>
#include <chrono>
#include <initializer_list>
#include <thread>

#include <gtest/gtest.h>

#include "threads/test_support.h"
#include "threads/thread_pool.h"
#include "threads/wait.h"

namespace ferrowick::threads {
namespace {

using testing::ElapsedMs;
using testing::Gate;
using testing::WaitUntil;

// Two workers held in two running tasks, with `queued` more tasks behind
// them that count in `ran`.
struct BusyPool {
  // The order matters: the two blocking tasks must occupy both workers before anything else is
  // queued, otherwise a worker could run a counting task early and ran would no longer start at 0.
  explicit BusyPool(int queued) {
    EXPECT_TRUE(pool.Create(2, 2));
    for (int i = 0; i < 2; ++i) {
      EXPECT_TRUE(pool.QueueTask([this](int32_t, int32_t) {
        // Counted before the gate, so the constructor can see that the task has started; finished
        // is counted only after the gate has let it through.
        ++running;
        gate.Pass();
        ++finished;
      }));
    }
    EXPECT_TRUE(WaitUntil([this] { return running.load() == 2; }));
    for (int i = 0; i < queued; ++i) {
      EXPECT_TRUE(pool.QueueTask([this](int32_t, int32_t) { ++ran; }));
    }
  }
  // Close that lets the running tasks end from its own pump, which runs only
  // after Close has cleared the run flag: no task can slip in before it.
  bool CloseOpeningTheGateWhenItPumps(CloseMode mode) {
    const std::thread::id me = std::this_thread::get_id();
    // The hook runs on whichever thread calls Pump, so the thread check keeps a call from
    // elsewhere from opening the gate too early.
    SetPumpHook([this, me] {
      if (std::this_thread::get_id() == me) gate.Open();
    });
    // There is no time-out, and the last argument makes Close pump while it waits. Without pumping
    // the gate would stay shut and this call would never return.
    const bool closed = pool.Close(mode, std::nullopt, 1);
    // The hook holds a pointer to this object and must be gone before the object is.
    SetPumpHook(nullptr);
    return closed;
  }
  void ExpectEmptyAndClosed() {
    EXPECT_EQ(pool.State(), PoolState::kClosed);
    EXPECT_EQ(pool.LiveWorkers(), 0);
    EXPECT_EQ(pool.BusyWorkers(), 0);
    EXPECT_EQ(pool.QueuedTasks(), 0);
    EXPECT_EQ(pool.IdleWorkers(), 0);
  }

  // The tasks use the gate and the counters through this. Destroying the pool doesn't wait for its
  // workers, so a test has to see the pool closed before its BusyPool goes out of scope.
  Gate gate;
  std::atomic<int> running{0}, finished{0}, ran{0};
  ThreadPool pool;
};

TEST(PoolClose, RunAndWaitRunsTheQueuedTasksFirst) {
  ThreadPool pool;
  ASSERT_TRUE(pool.Create(2, 2));
  std::atomic<int> ran{0};
  for (int i = 0; i < 10; ++i) ASSERT_TRUE(pool.QueueTask([&](int32_t, int32_t) { ++ran; }));
  EXPECT_TRUE(pool.Close(CloseMode::kRunAndWait));
  EXPECT_EQ(ran.load(), 10);
  EXPECT_EQ(pool.State(), PoolState::kClosed);
  EXPECT_EQ(pool.LiveWorkers(), 0);
  EXPECT_EQ(pool.QueuedTasks(), 0);
  EXPECT_EQ(pool.BusyWorkers(), 0);
}

TEST(PoolClose, DropAndWaitLetsRunningTasksEndAndDropsTheRest) {
  BusyPool busy(8);
  EXPECT_TRUE(busy.CloseOpeningTheGateWhenItPumps(CloseMode::kDropAndWait));
  EXPECT_EQ(busy.finished.load(), 2);
  EXPECT_EQ(busy.ran.load(), 0);
  busy.ExpectEmptyAndClosed();
}

TEST(PoolClose, DropNoWaitReturnsAtOnceAndClosesWithTheLastWorker) {
  BusyPool busy(3);
  EXPECT_TRUE(busy.pool.Close(CloseMode::kDropNoWait));
  EXPECT_EQ(busy.pool.State(), PoolState::kClosing);
  EXPECT_FALSE(busy.pool.Close(CloseMode::kRunAndWait));  // already closing
  EXPECT_FALSE(busy.pool.QueueTask([](int32_t, int32_t) {}));
  EXPECT_FALSE(busy.pool.Create());
  busy.gate.Open();
  ASSERT_TRUE(WaitUntil([&] { return busy.pool.State() == PoolState::kClosed; }));
  EXPECT_EQ(busy.ran.load(), 0);
  busy.ExpectEmptyAndClosed();
  EXPECT_TRUE(busy.pool.Close(CloseMode::kDropNoWait));  // Closed: nothing to do
}

TEST(PoolClose, RunNoWaitReturnsAtOnceAndStillRunsTheQueue) {
  BusyPool busy(5);
  EXPECT_TRUE(busy.pool.Close(CloseMode::kRunNoWait));
  EXPECT_EQ(busy.pool.State(), PoolState::kClosing);
  busy.gate.Open();
  ASSERT_TRUE(WaitUntil([&] { return busy.pool.State() == PoolState::kClosed; }));
  EXPECT_EQ(busy.ran.load(), 5);
  busy.ExpectEmptyAndClosed();
}

// A CloseMode holding another number drops the queue and waits until Closed.
TEST(PoolClose, AModeOutsideTheFourCountsAsDropAndWait) {
  for (const int32_t number : {4, -1, 7}) {
    SCOPED_TRACE(number);
    BusyPool busy(4);
    EXPECT_TRUE(busy.CloseOpeningTheGateWhenItPumps(static_cast<CloseMode>(number)));
    EXPECT_EQ(busy.finished.load(), 2);
    EXPECT_EQ(busy.ran.load(), 0);
    busy.ExpectEmptyAndClosed();
  }
}

TEST(PoolClose, TheFourModesKeepTheirNumbers) {
  struct Case {
    int32_t number;
    CloseMode mode;
  };
  for (const Case& c : std::initializer_list<Case>{{0, CloseMode::kDropAndWait},
                                                   {1, CloseMode::kRunAndWait},
                                                   {2, CloseMode::kDropNoWait},
                                                   {3, CloseMode::kRunNoWait}}) {
    SCOPED_TRACE(c.number);
    EXPECT_EQ(static_cast<int32_t>(c.mode), c.number);
  }
}

TEST(PoolClose, ATimeOutReturnsFalseAndThePoolClosesByItself) {
  BusyPool busy(2);
  const auto begin = std::chrono::steady_clock::now();
  EXPECT_FALSE(busy.pool.Close(CloseMode::kDropAndWait, 100));
  // The gate stays shut, so Close has to use up its 100 ms; the bound leaves 5 ms for differences
  // in timing.
  EXPECT_GE(ElapsedMs(begin), 95);
  EXPECT_EQ(busy.pool.State(), PoolState::kClosing);
  // The time-out ended only the wait. The pool is still closing, and it reaches Closed once the
  // two tasks can finish.
  busy.gate.Open();
  EXPECT_TRUE(WaitUntil([&] { return busy.pool.State() == PoolState::kClosed; }));
  busy.ExpectEmptyAndClosed();
}

TEST(PoolClose, PumpsWhileItWaits) {
  BusyPool busy(3);
  int pumps = 0;
  const std::thread::id me = std::this_thread::get_id();
  SetPumpHook([&] {
    // This check also lets pumps be a plain int, since only the test's own thread changes it.
    if (std::this_thread::get_id() != me) return;
    // The tasks can't end before the 30th pump, so Close can return only after at least 30 of
    // them.
    if (++pumps == 30) busy.gate.Open();
  });
  EXPECT_TRUE(busy.pool.Close(CloseMode::kRunAndWait, std::nullopt, 1));
  SetPumpHook(nullptr);
  EXPECT_GE(pumps, 30);
  EXPECT_EQ(busy.ran.load(), 3);
  busy.ExpectEmptyAndClosed();
}

TEST(PoolClose, PumpingWaitWithATimeOutGivesUp) {
  BusyPool busy(0);
  int pumps = 0;
  const std::thread::id me = std::this_thread::get_id();
  // This hook only counts and leaves the gate shut, so Close can end in no other way than by its
  // 60 ms time-out.
  SetPumpHook([&] {
    if (std::this_thread::get_id() == me) ++pumps;
  });
  EXPECT_FALSE(busy.pool.Close(CloseMode::kRunAndWait, 60, 1));
  SetPumpHook(nullptr);
  EXPECT_GE(pumps, 2);
  // Lets the workers finish while busy still exists, because their tasks use its members.
  busy.gate.Open();
  EXPECT_TRUE(WaitUntil([&] { return busy.pool.State() == PoolState::kClosed; }));
}

TEST(PoolClose, ClosingAPausedPoolReleasesItsWorkers) {
  ThreadPool pool;
  ASSERT_TRUE(pool.Create(2, 2));
  ASSERT_TRUE(pool.Pause());
  std::atomic<int> ran{0};
  // A paused pool still accepts tasks but leaves them in the queue.
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(pool.QueueTask([&](int32_t, int32_t) { ++ran; }));
  // There is no time-out here, so the call would hang if closing left the workers paused.
  EXPECT_TRUE(pool.Close(CloseMode::kRunAndWait));
  EXPECT_EQ(ran.load(), 3);
}

TEST(PoolClose, DestroyingThePoolLeavesARunningTaskSafe) {
  Gate gate;
  std::atomic<bool> finished{false};
  {
    ThreadPool pool;
    ASSERT_TRUE(pool.Create(1, 1));
    ASSERT_TRUE(pool.QueueTask([&](int32_t, int32_t) {
      gate.Pass();
      finished = true;
    }));
    ASSERT_TRUE(WaitUntil([&] { return pool.BusyWorkers() == 1; }));
  }  // closes with CloseMode::kDropNoWait, without waiting
  gate.Open();
  EXPECT_TRUE(WaitUntil([&] { return finished.load(); }));
}

TEST(PoolClose, ConcurrentClosesLetOneGoOn) {
  ThreadPool pool;
  ASSERT_TRUE(pool.Create(2, 2));
  std::atomic<int> wins{0}, losses{0};
  // The conditional picks one of the two counters itself, not a copy, so each thread adds one to
  // either wins or losses and the sum must be 2.
  std::thread a([&] { (pool.Close(CloseMode::kRunAndWait) ? wins : losses)++; });
  std::thread b([&] { (pool.Close(CloseMode::kRunAndWait) ? wins : losses)++; });
  a.join();
  b.join();
  // The second either found the pool Closing (false) or already Closed (true).
  EXPECT_GE(wins.load(), 1);
  EXPECT_EQ(wins.load() + losses.load(), 2);
  EXPECT_EQ(pool.State(), PoolState::kClosed);
}

}  // namespace
}  // namespace ferrowick::threads
