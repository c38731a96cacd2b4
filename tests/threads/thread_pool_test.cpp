// The Thread pool: Create's defaults and clamps, queuing, growing and
// shrinking, the pause gate, the task-done signal and the setters.
#include <atomic>
#include <chrono>
#include <optional>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "threads/internal/spawn.h"
#include "threads/test_support.h"
#include "threads/thread_pool.h"
#include "threads/wait.h"

namespace ferrowick::threads {
namespace {

using testing::Gate;
using testing::WaitUntil;

// These counters are at file scope because AddArguments is queued by its bare address and can
// capture nothing. A test has to reset them before use.
std::atomic<int> address_calls{0};
std::atomic<int> address_sum{0};
void AddArguments(int32_t first, int32_t second) {
  // The factor 10 makes the order of the arguments visible: 3 and 4 add 34, while swapped they
  // would add 43.
  address_sum += first * 10 + second;
  ++address_calls;
}

TEST(PoolCreate, DefaultsStartFiveWorkers) {
  ThreadPool pool;
  EXPECT_EQ(pool.State(), PoolState::kClosed);
  ASSERT_TRUE(pool.Create());
  EXPECT_EQ(pool.State(), PoolState::kRunning);
  // The counts are read without polling, so all five workers must be counted as live and idle by
  // the time Create returns.
  EXPECT_EQ(pool.IdleWorkers(), 5);
  EXPECT_EQ(pool.LiveWorkers(), 5);
  EXPECT_EQ(pool.MaxWorkers(), 20);
  EXPECT_EQ(pool.IdleTimeout(), 10000);
  EXPECT_EQ(pool.StackSize(), 0);
  EXPECT_TRUE(pool.IsDrained());
  EXPECT_TRUE(pool.Close(CloseMode::kRunAndWait));
}

TEST(PoolCreate, Clamps) {
  // The optional fields are the arguments for Create, where nullopt leaves one out. The last four
  // fields are the values the pool must report afterwards.
  struct Case {
    const char* name;
    std::optional<int32_t> minimum, maximum, idle, stack;
    int32_t live, max, idle_stored, stack_stored;
  };
  // A maximum of 2 is raised to the minimum 3, a minimum of 0 becomes 1, and 50 ms of idle time
  // becomes 100. Stack sizes have a floor of 8192 and are otherwise rounded down to a multiple of
  // 4096, so 12289 gives 12288.
  for (const Case& c : std::initializer_list<Case>{
           {"maximum below minimum", 3, 2, std::nullopt, std::nullopt, 3, 3, 10000, 0},
           {"minimum 0", 0, std::nullopt, std::nullopt, std::nullopt, 1, 20, 10000, 0},
           {"short idle time-out", 1, 4, 50, std::nullopt, 1, 4, 100, 0},
           {"small stack", 1, 1, 100, 5000, 1, 1, 100, 8192},
           {"stack to 4096s", 1, 1, 100, 12289, 1, 1, 100, 12288}}) {
    SCOPED_TRACE(c.name);
    ThreadPool pool;
    ASSERT_TRUE(pool.Create(c.minimum, c.maximum, c.idle, std::nullopt, c.stack));
    EXPECT_EQ(pool.LiveWorkers(), c.live);
    EXPECT_EQ(pool.MaxWorkers(), c.max);
    EXPECT_EQ(pool.IdleTimeout(), c.idle_stored);
    EXPECT_EQ(pool.StackSize(), c.stack_stored);
    EXPECT_TRUE(pool.Close(CloseMode::kRunAndWait));
  }
}

TEST(PoolCreate, OnARunningPoolChangesNothing) {
  ThreadPool pool;
  ASSERT_TRUE(pool.Create(2, 4));
  // Both numbers differ from those of the running pool, so a refused call that still changed
  // something would show in the counts below.
  EXPECT_FALSE(pool.Create(6, 8));
  EXPECT_EQ(pool.LiveWorkers(), 2);
  EXPECT_EQ(pool.MaxWorkers(), 4);
  EXPECT_EQ(pool.State(), PoolState::kRunning);
  EXPECT_TRUE(pool.Close(CloseMode::kRunAndWait));
}

TEST(PoolCreate, WorksAgainAfterATeardown) {
  ThreadPool pool;
  // Create right after Close returned: the last worker's teardown must be
  // over by then, or it would release what the new run uses.
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    ASSERT_TRUE(pool.Create(2, 2));
    std::atomic<int> ran{0};
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(pool.QueueTask([&](int32_t, int32_t) { ++ran; }));
    // Four tasks on two workers leave some still queued at this point. This close mode runs them
    // all before it returns, which also keeps the local counter alive for as long as tasks use it.
    ASSERT_TRUE(pool.Close(CloseMode::kRunAndWait));
    EXPECT_EQ(ran.load(), 4);
  }
}

TEST(PoolCreate, FailsAndUndoesWhenNoWorkerStarts) {
  ThreadPool pool;
  internal::FailSpawnsForTesting(1, 5);  // the manager starts, the five workers do not
  EXPECT_FALSE(pool.Create(5, 5));
  // Clears any failures not yet used up, so that they cannot hit the later Create.
  internal::FailSpawnsForTesting(0, 0);
  EXPECT_EQ(pool.State(), PoolState::kClosed);
  EXPECT_EQ(pool.LiveWorkers(), 0);
  EXPECT_FALSE(pool.QueueTask([](int32_t, int32_t) {}));
  ASSERT_TRUE(pool.Create(1, 1));
  EXPECT_TRUE(pool.Close(CloseMode::kRunAndWait));
}

TEST(PoolCreate, FiveFailuresInARowEndTheStartUp) {
  struct Case {
    int failures;
    int32_t live;
    bool created;
  };
  // Create makes ten attempts. With four failures the other six succeed, so a failed attempt is
  // not made up for and six workers are enough for success. The fifth failure in a row ends the
  // start-up with no worker left.
  for (const Case& c : std::initializer_list<Case>{{4, 6, true}, {5, 0, false}}) {
    SCOPED_TRACE(c.failures);
    ThreadPool pool;
    internal::FailSpawnsForTesting(1, c.failures);  // after the manager
    EXPECT_EQ(pool.Create(10, 10), c.created);
    internal::FailSpawnsForTesting(0, 0);
    EXPECT_EQ(pool.LiveWorkers(), c.live);
    // The result is not checked, because in the second case the pool never came to run.
    pool.Close(CloseMode::kRunAndWait);
  }
}

TEST(PoolCreate, PumpsAfterEveryAttemptAndRefusesCloseWhileCreating) {
  ThreadPool pool;
  int pumps = 0;
  std::optional<PoolState> state_seen;
  bool close_refused = false, create_refused = false, queue_refused = false;
  const std::thread::id me = std::this_thread::get_id();
  SetPumpHook([&] {
    // The thread check comes first, so the plain counter is touched by this thread alone. The
    // probes run in the first pump only, while later pumps are just counted.
    if (std::this_thread::get_id() != me || pumps++ > 0) return;
    state_seen = pool.State();
    close_refused = !pool.Close(CloseMode::kDropNoWait);
    create_refused = !pool.Create();
    queue_refused = !pool.QueueTask([](int32_t, int32_t) {});
  });
  // The last argument turns on pumping during the start-up. Without it the hook would not get to
  // look at the half-created pool.
  ASSERT_TRUE(pool.Create(3, 3, std::nullopt, 1));
  // The hook refers to locals of this test and must be removed before they go out of scope.
  SetPumpHook(nullptr);
  EXPECT_GE(pumps, 3);
  EXPECT_EQ(state_seen, PoolState::kCreating);
  EXPECT_TRUE(close_refused);
  EXPECT_TRUE(create_refused);
  EXPECT_TRUE(queue_refused);
  EXPECT_EQ(pool.LiveWorkers(), 3);
  EXPECT_TRUE(pool.Close(CloseMode::kRunAndWait));
}

TEST(PoolQueue, RefusedWhenClosedOrWithoutRoutine) {
  ThreadPool pool;
  EXPECT_FALSE(pool.QueueTask([](int32_t, int32_t) {}));
  // The address is a valid one, so the refusal comes from the closed pool. Further down the pool
  // runs and the address 0 is what gets refused.
  EXPECT_FALSE(pool.QueueTaskAt(reinterpret_cast<std::intptr_t>(&AddArguments)));
  EXPECT_EQ(pool.QueuedTasks(), 0);
  ASSERT_TRUE(pool.Create(1, 1));
  EXPECT_FALSE(pool.QueueTask(nullptr));
  EXPECT_FALSE(pool.QueueTaskAt(0));
  EXPECT_EQ(pool.QueuedTasks(), 0);
  EXPECT_TRUE(pool.Close(CloseMode::kRunAndWait));
}

TEST(PoolQueue, PassesTheArguments) {
  ThreadPool pool;
  ASSERT_TRUE(pool.Create(1, 1));
  // The start value -1 differs from the arguments 7 and 9 and from the 0 that a left-out argument
  // must arrive as.
  std::atomic<int32_t> first{-1}, second{-1};
  ASSERT_TRUE(pool.QueueTask(
      [&](int32_t a, int32_t b) {
        first = a;
        second = b;
      },
      7, 9));
  // This wait uses up the first task's signal. Otherwise the second wait could return on it before
  // the second task has stored its values.
  ASSERT_TRUE(pool.WaitTaskDone(10000));
  EXPECT_EQ(first.load(), 7);
  EXPECT_EQ(second.load(), 9);
  ASSERT_TRUE(pool.QueueTask([&](int32_t a, int32_t b) {
    first = a;
    second = b;
  }));
  ASSERT_TRUE(pool.WaitTaskDone(10000));
  EXPECT_EQ(first.load(), 0);
  EXPECT_EQ(second.load(), 0);
  address_calls = 0;
  address_sum = 0;
  ASSERT_TRUE(pool.QueueTaskAt(reinterpret_cast<std::intptr_t>(&AddArguments), 3, 4));
  // Closing in this mode runs the queued task first, so the counters are final when they are read.
  EXPECT_TRUE(pool.Close(CloseMode::kRunAndWait));
  EXPECT_EQ(address_calls.load(), 1);
  EXPECT_EQ(address_sum.load(), 34);
}

TEST(PoolGrowth, GrowsToTheMaximumAndShrinksAfterTheIdleTimeOut) {
  ThreadPool pool;
  ASSERT_TRUE(pool.Create(1, 3, 100));
  Gate gate;
  std::atomic<int> running{0};
  // Each task holds its worker at the gate, so three tasks can run together only if the pool grows
  // from one worker to three. Busy workers cannot retire, which keeps the counts below stable.
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(pool.QueueTask([&](int32_t, int32_t) {
      ++running;
      gate.Pass();
    }));
  }
  ASSERT_TRUE(WaitUntil([&] { return running.load() == 3; }));
  EXPECT_EQ(pool.LiveWorkers(), 3);
  EXPECT_EQ(pool.BusyWorkers(), 3);
  EXPECT_EQ(pool.IdleWorkers(), 0);
  gate.Open();
  // Two of the three workers leave after 100 ms without work. The count must stop at the minimum
  // of 1.
  EXPECT_TRUE(WaitUntil([&] { return pool.LiveWorkers() == 1; }));
  EXPECT_TRUE(pool.IsDrained());
  EXPECT_TRUE(pool.Close(CloseMode::kRunAndWait));
}

TEST(PoolGrowth, NeverPassesTheMaximum) {
  ThreadPool pool;
  ASSERT_TRUE(pool.Create(2, 2));
  Gate gate;
  std::atomic<int> running{0};
  // Two of the six tasks occupy the two workers and four stay queued. Raising the maximum to 3
  // lets one more start while the gate is still shut.
  for (int i = 0; i < 6; ++i) {
    ASSERT_TRUE(pool.QueueTask([&](int32_t, int32_t) {
      ++running;
      gate.Pass();
    }));
  }
  ASSERT_TRUE(WaitUntil([&] { return running.load() == 2; }));
  EXPECT_EQ(pool.QueuedTasks(), 4);
  EXPECT_EQ(pool.LiveWorkers(), 2);
  pool.SetMaxWorkers(3);  // now the manager may add one
  EXPECT_TRUE(WaitUntil([&] { return running.load() == 3; }));
  EXPECT_EQ(pool.LiveWorkers(), 3);
  // The gate stays open once opened, so the three tasks still queued pass straight through and the
  // total reaches six.
  gate.Open();
  EXPECT_TRUE(pool.Close(CloseMode::kRunAndWait));
  EXPECT_EQ(running.load(), 6);
}

TEST(PoolGrowth, StartFailuresLowerTheMaximum) {
  ThreadPool pool;
  ASSERT_TRUE(pool.Create(1, 3));
  Gate gate;
  // The next five attempts to add a worker fail. The first task keeps the only worker busy and the
  // second calls for another, so after the failures the maximum drops from 3 to the one worker
  // that exists.
  internal::FailSpawnsForTesting(0, 5);
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(pool.QueueTask([&](int32_t, int32_t) { gate.Pass(); }));
  }
  EXPECT_TRUE(WaitUntil([&] { return pool.MaxWorkers() == 1; }));
  internal::FailSpawnsForTesting(0, 0);
  EXPECT_EQ(pool.LiveWorkers(), 1);
  gate.Open();
  // With the maximum at 1, the second task has to run on the same worker once the first has passed
  // the gate.
  EXPECT_TRUE(pool.Close(CloseMode::kRunAndWait));
}

TEST(PoolPause, HoldsQueuedTasksUntilResume) {
  ThreadPool pool;
  ASSERT_TRUE(pool.Create(1, 1));
  // A time-out of 0 just asks for the state: true while the pool is not paused.
  EXPECT_TRUE(pool.WaitResumed(0));
  ASSERT_TRUE(pool.Pause());
  EXPECT_FALSE(pool.WaitResumed(20));
  std::atomic<bool> ran{false};
  ASSERT_TRUE(pool.QueueTask([&](int32_t, int32_t) { ran = true; }));
  // The 50 ms give the idle worker time to take the task if the pause did not hold it. The task
  // must stay queued, with no worker counted as busy.
  EXPECT_FALSE(pool.WaitTaskDone(50));
  EXPECT_FALSE(ran.load());
  EXPECT_EQ(pool.QueuedTasks(), 1);
  EXPECT_EQ(pool.BusyWorkers(), 0);
  ASSERT_TRUE(pool.Resume());
  EXPECT_TRUE(pool.WaitTaskDone(10000));
  EXPECT_TRUE(ran.load());
  EXPECT_TRUE(pool.Close(CloseMode::kRunAndWait));
  // On a closed pool all three calls report failure, and WaitResumed does not treat it as resumed.
  EXPECT_FALSE(pool.Pause());
  EXPECT_FALSE(pool.Resume());
  EXPECT_FALSE(pool.WaitResumed(0));
}

TEST(PoolTaskDone, IsAnAutoResetSignal) {
  ThreadPool pool;
  EXPECT_FALSE(pool.WaitTaskDone(0));
  EXPECT_FALSE(pool.SignalTaskDone());
  ASSERT_TRUE(pool.Create(1, 1));
  ASSERT_TRUE(pool.QueueTask([](int32_t, int32_t) {}));
  ASSERT_TRUE(WaitUntil([&] { return pool.IsDrained(); }));
  // The task ended before anybody waited: the firing stayed on.
  EXPECT_TRUE(pool.WaitTaskDone());
  EXPECT_FALSE(pool.WaitTaskDone(20));  // taken by the first wait
  // The signal can also be fired by hand, without any task having ended.
  EXPECT_TRUE(pool.SignalTaskDone());
  EXPECT_TRUE(pool.WaitTaskDone(0));
  EXPECT_TRUE(pool.Close(CloseMode::kRunAndWait));
}

TEST(PoolTaskDone, WaitReturnsWhenATaskEnds) {
  ThreadPool pool;
  ASSERT_TRUE(pool.Create(1, 1));
  Gate gate;
  ASSERT_TRUE(pool.QueueTask([&](int32_t, int32_t) { gate.Pass(); }));
  // The gate opens in the third pump, so the wait below can end only if it really pumps while it
  // waits.
  std::vector<int> pumps;
  SetPumpHook([&] {
    pumps.push_back(1);
    if (pumps.size() == 3) gate.Open();
  });
  // Pumping between waits of 20 ms; the third pump lets the task end.
  EXPECT_TRUE(pool.WaitTaskDone(std::nullopt, 1));
  SetPumpHook(nullptr);
  EXPECT_GE(pumps.size(), 3u);
  // The wait before has taken the only signal, so this one runs into its time-out although it
  // pumps as well.
  EXPECT_FALSE(pool.WaitTaskDone(30, 1));
  EXPECT_TRUE(pool.Close(CloseMode::kRunAndWait));
}

TEST(PoolSetters, ActOnlyWhileRunning) {
  ThreadPool pool;
  // Before Create the setters have no effect, so the getters go on reporting 0.
  pool.SetStackSize(10000);
  pool.SetMaxWorkers(9);
  pool.SetIdleTimeout(500);
  EXPECT_EQ(pool.StackSize(), 0);
  EXPECT_EQ(pool.MaxWorkers(), 0);
  EXPECT_EQ(pool.IdleTimeout(), 0);
  ASSERT_TRUE(pool.Create(2, 4));

  struct StackCase {
    std::optional<int32_t> bytes;
    int32_t stored;
  };
  // The rounding is the same as in Create: 10000 gives 8192 and 20000 gives 16384. Negative and
  // small sizes are raised to 8192, while 0 and a left-out size are both stored as 0.
  for (const StackCase& c : std::initializer_list<StackCase>{
           {10000, 8192}, {20000, 16384}, {0, 0}, {-3, 8192}, {100, 8192}, {std::nullopt, 0}}) {
    // The number -999 merely labels the case with a left-out size in the trace output.
    SCOPED_TRACE(c.bytes.value_or(-999));
    pool.SetStackSize(c.bytes);
    EXPECT_EQ(pool.StackSize(), c.stored);
  }
  pool.SetMaxWorkers(0);
  EXPECT_EQ(pool.MaxWorkers(), 1);  // not raised to the minimum
  pool.SetMaxWorkers(7);
  EXPECT_EQ(pool.MaxWorkers(), 7);
  pool.SetIdleTimeout(50);
  EXPECT_EQ(pool.IdleTimeout(), 100);
  pool.SetIdleTimeout(2500);
  EXPECT_EQ(pool.IdleTimeout(), 2500);
  EXPECT_TRUE(pool.Close(CloseMode::kRunAndWait));
}

TEST(PoolSetters, ExtraWorkersUseTheStackSize) {
  ThreadPool pool;
  ASSERT_TRUE(pool.Create(1, 2, 100));
  // This is 41943040 bytes, a multiple of 4096, so it is not rounded. The first worker already
  // exists, and the new size can affect only workers started from here on.
  pool.SetStackSize(40 << 20);
  Gate gate;
  std::atomic<size_t> stack{0};
  std::atomic<int> running{0};
  auto task = [&](int32_t, int32_t) {
    pthread_attr_t attr;
    size_t bytes = 0;
    // Reads the attributes of the running thread, a GNU extension. A successful call may allocate
    // memory in attr, so it has to be destroyed afterwards.
    if (pthread_getattr_np(pthread_self(), &attr) == 0) {
      pthread_attr_getstacksize(&attr, &bytes);
      pthread_attr_destroy(&attr);
    }
    if (++running == 2) stack = bytes;  // the second task runs on the extra worker
    gate.Pass();
  };
  ASSERT_TRUE(pool.QueueTask(task));
  // The first worker has to be held at the gate before the second task is queued. Otherwise it
  // could take both tasks and no extra worker would be started.
  ASSERT_TRUE(WaitUntil([&] { return running.load() == 1; }));
  ASSERT_TRUE(pool.QueueTask(task));
  ASSERT_TRUE(WaitUntil([&] { return running.load() == 2; }));
  EXPECT_GE(stack.load(), size_t{40} << 20);
  gate.Open();
  EXPECT_TRUE(pool.Close(CloseMode::kRunAndWait));
}

}  // namespace
}  // namespace ferrowick::threads
