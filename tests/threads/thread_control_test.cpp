// Controlling a started thread: the stop request, Close, exit codes,
// priority, affinity and thread messages.
#include <atomic>
#include <chrono>

#include <gtest/gtest.h>

#include "threads/internal/spawn.h"
#include "threads/test_support.h"
#include "threads/thread.h"
#include "threads/thread_pool.h"
#include "threads/wait.h"

namespace ferrowick::threads {
namespace {

using testing::ElapsedMs;
using testing::Gate;
using testing::WaitUntil;

// The flag goes up just before the first Pause, so the stop request may arrive before or during
// it. In both cases that Pause must return false well inside its minute.
TEST(ThreadStop, APausingRoutineEndsAtOnceWithExitCodeZero) {
  std::atomic<bool> pausing{false};
  std::atomic<bool> pause_result{true};
  Thread thread;
  ASSERT_TRUE(thread.Start([&](int32_t) {
    pausing = true;
    pause_result = Pause(60000);  // a minute: only the stop request ends it in time
    const bool later = Pause(60000);
    // Neither 1 nor 42 equals the 0 expected below, so the exit code cannot have come from the
    // routine's own return.
    return later ? 1 : 42;
  }));
  ASSERT_TRUE(WaitUntil([&] { return pausing.load(); }));
  const auto begin = std::chrono::steady_clock::now();
  EXPECT_TRUE(thread.Terminate());
  ASSERT_TRUE(thread.Wait(10000));
  EXPECT_LT(ElapsedMs(begin), 10000);
  EXPECT_FALSE(pause_result.load());
  EXPECT_EQ(thread.ExitCode(), 0);  // as a thread ended from outside
  EXPECT_NE(thread.Handle(), 0);    // stays attached until Close
  EXPECT_TRUE(thread.Close());
  EXPECT_EQ(thread.Handle(), 0);
}

TEST(ThreadStop, StopRequestedIsSeenOnlyOnTheStoppedThread) {
  // The test's own thread was sent no stop request, so Pause runs out its time here and returns
  // true.
  EXPECT_FALSE(StopRequested());
  EXPECT_TRUE(Pause(0));
  EXPECT_TRUE(Pause(1));
  std::atomic<bool> seen{false};
  std::atomic<bool> entered{false};
  Gate stop_sent;
  Thread thread;
  ASSERT_TRUE(thread.Start([&](int32_t) {
    entered = true;
    // The gate waits without reacting to stop requests, so the routine looks for the request only
    // after Terminate has returned. Without the gate it could look too early and see nothing.
    stop_sent.Pass();
    seen = StopRequested();
    return 0;
  }));
  ASSERT_TRUE(WaitUntil([&] { return entered.load(); }));
  thread.Terminate();
  stop_sent.Open();
  ASSERT_TRUE(thread.Wait(10000));
  EXPECT_TRUE(seen.load());
  EXPECT_FALSE(StopRequested());
}

TEST(ThreadStop, ASuspendedThreadEndsWithoutRunning) {
  std::atomic<bool> ran{false};
  Thread thread;
  ASSERT_TRUE(thread.Start(
      [&](int32_t) {
        ran = true;
        return 9;
      },
      {.suspended = 1}));
  // The thread is never resumed, so the Wait below can succeed only if Terminate also ends the
  // suspension. An exit code of 9 would mean that the routine ran after all.
  EXPECT_TRUE(thread.Terminate());
  ASSERT_TRUE(thread.Wait(10000));
  EXPECT_FALSE(ran.load());
  EXPECT_EQ(thread.ExitCode(), 0);
}

TEST(ThreadStop, CloseAfterTerminateLetsTheNextStartGoOnAtOnce) {
  Gate gate;  // the old routine ignores the request and goes on
  std::atomic<bool> old_entered{false}, old_finished{false};
  Thread thread;
  ASSERT_TRUE(thread.Start([&](int32_t) {
    old_entered = true;
    gate.Pass();
    old_finished = true;
    return 0;
  }));
  ASSERT_TRUE(WaitUntil([&] { return old_entered.load(); }));
  EXPECT_TRUE(thread.Terminate());
  EXPECT_TRUE(thread.Close());
  std::atomic<int32_t> parameter{0};
  // The old routine is still held at the gate here. Because of the wait without a time-out, Start
  // returns after the new routine has ended, and the parameter can be read without polling.
  ASSERT_TRUE(thread.Start(
      [&](int32_t p) {
        parameter = p;
        return 0;
      },
      {.parameter = 5, .wait = 1}));
  EXPECT_EQ(parameter.load(), 5);
  gate.Open();
  // The old routine holds references to the gate and the flags, so the test must not return before
  // that routine has made its last use of them.
  EXPECT_TRUE(WaitUntil([&] { return old_finished.load(); }));
}

TEST(ThreadStop, EndsARoutineWaitingInThePoolsClose) {
  ThreadPool pool;
  ASSERT_TRUE(pool.Create(1, 1));
  Gate task_gate;
  ASSERT_TRUE(pool.QueueTask([&](int32_t, int32_t) { task_gate.Pass(); }));
  // The only worker must have taken the task before Close is called. From then on the pool cannot
  // finish closing until the gate opens.
  ASSERT_TRUE(WaitUntil([&] { return pool.BusyWorkers() == 1; }));

  // The start value -1 tells a Close that never returned apart from one that returned false, which
  // is stored as 0.
  std::atomic<int> close_result{-1};
  Thread job;
  ASSERT_TRUE(job.Start([&](int32_t) {
    close_result = pool.Close(CloseMode::kRunAndWait) ? 1 : 0;  // blocks while the task runs
    return 0;
  }));
  // The closing state shows that the job has entered Close, so the stop request meets a close that
  // is already under way.
  ASSERT_TRUE(WaitUntil([&] { return pool.State() == PoolState::kClosing; }));
  EXPECT_TRUE(job.Terminate());
  ASSERT_TRUE(job.Wait(10000));
  EXPECT_EQ(close_result.load(), 0);
  EXPECT_EQ(pool.State(), PoolState::kClosing);  // still closing: the task runs on

  // Nobody is inside Close any more. The pool has to complete the closing by itself once its last
  // task ends.
  task_gate.Open();
  EXPECT_TRUE(WaitUntil([&] { return pool.State() == PoolState::kClosed; }));
  EXPECT_EQ(pool.LiveWorkers(), 0);
  EXPECT_TRUE(pool.Create(1, 1));  // nothing was left broken
  EXPECT_TRUE(pool.Close(CloseMode::kRunAndWait));
}

TEST(ThreadStop, EndsARoutineWaitingForATaskToFinish) {
  ThreadPool pool;
  ASSERT_TRUE(pool.Create(1, 1));
  std::atomic<int> result{-1};
  std::atomic<bool> waiting{false};
  Thread job;
  ASSERT_TRUE(job.Start([&](int32_t) {
    waiting = true;
    // No task is ever queued, so no task end can fire the signal, and the wait has no time-out.
    // The stop request alone can end it, with false stored as 0.
    result = pool.WaitTaskDone() ? 1 : 0;
    return 0;
  }));
  ASSERT_TRUE(WaitUntil([&] { return waiting.load(); }));
  EXPECT_TRUE(job.Terminate());
  ASSERT_TRUE(job.Wait(10000));
  EXPECT_EQ(result.load(), 0);
  EXPECT_TRUE(pool.Close(CloseMode::kRunAndWait));
}

TEST(ThreadStart, AFailedCreationLeavesTheObjectEmpty) {
  Thread thread;
  // The 55 shows that a failed Start writes 0 to the caller's handle and does not leave it as it
  // was.
  ThreadHandle handle = 55;
  // The first number is how many thread creations still succeed, the second how many fail after
  // them. Here the next one fails and the Start at the end of the test works again.
  internal::FailSpawnsForTesting(0, 1);
  EXPECT_FALSE(thread.Start([](int32_t) { return 0; }, {.handle_out = &handle}));
  EXPECT_EQ(handle, 0);
  EXPECT_EQ(thread.Handle(), 0);
  EXPECT_TRUE(thread.IsFree());
  EXPECT_TRUE(thread.Start([](int32_t) { return 0; }, {.wait = 1}));
}

TEST(ThreadClose, ForgetsTheThreadWhichGoesOn) {
  Gate gate;
  std::atomic<bool> finished{false};
  Thread thread;
  ASSERT_TRUE(thread.Start([&](int32_t) {
    gate.Pass();
    finished = true;
    return 0;
  }));
  EXPECT_TRUE(thread.Close());
  EXPECT_EQ(thread.Handle(), 0);
  EXPECT_EQ(thread.ThreadId(), 0);
  EXPECT_FALSE(thread.IsRunning());
  // Closing an object that is already empty also counts as success.
  EXPECT_TRUE(thread.Close());
  gate.Open();
  EXPECT_TRUE(WaitUntil([&] { return finished.load(); }));
}

TEST(ThreadClose, DestroyingTheObjectLeavesTheThreadRunning) {
  // The gate and the flag live outside the inner block because the routine still uses them after
  // the Thread object is gone.
  Gate gate;
  std::atomic<bool> finished{false};
  {
    Thread thread;
    ASSERT_TRUE(thread.Start([&](int32_t) {
      gate.Pass();
      finished = true;
      return 0;
    }));
  }
  gate.Open();
  EXPECT_TRUE(WaitUntil([&] { return finished.load(); }));
}

TEST(ThreadControl, PriorityLevels) {
  // The gate keeps the thread alive during the checks, since the priority of an ended thread reads
  // as 0. The levels go from 0 to -1 to -15, so no step has to raise the priority again.
  Gate gate;
  Thread thread;
  ASSERT_TRUE(thread.Start([&](int32_t) {
    gate.Pass();
    return 0;
  }));
  EXPECT_EQ(thread.Priority(), 0);
  EXPECT_FALSE(thread.SetPriority(7));  // not a priority level
  EXPECT_TRUE(thread.SetPriority(-1));  // lowering needs no privilege
  EXPECT_EQ(thread.Priority(), -1);
  EXPECT_TRUE(thread.SetPriority(-15));
  EXPECT_EQ(thread.Priority(), -15);
  gate.Open();
  ASSERT_TRUE(thread.Wait(10000));
  EXPECT_EQ(thread.Priority(), 0);  // ended: forgotten
}

TEST(ThreadControl, Affinity) {
  Gate gate;
  Thread thread;
  ASSERT_TRUE(thread.Start([&](int32_t) {
    gate.Pass();
    return 0;
  }));
  // The argument is a bit mask of processors: 1 selects a single one, and 0 selects none and is
  // refused.
  EXPECT_TRUE(thread.SetAffinity(1));
  EXPECT_FALSE(thread.SetAffinity(0));  // no processor at all
  gate.Open();
  ASSERT_TRUE(thread.Wait(10000));
}

TEST(ThreadControl, MessagesReachTheThreadInOrder) {
  Thread thread;
  ASSERT_TRUE(thread.Start([](int32_t) {
    ThreadMessage a, b;
    if (!TakeThreadMessage(&a, 10000) || !TakeThreadMessage(&b, 10000)) return -1;
    // The first message gives 1 * 1000 + 2 * 100 + 3 * 10 and the second adds 4, which makes 1234.
    // In the opposite order the result would be 4001, and a message that does not come within ten
    // seconds gives -1.
    return a.message * 1000 + a.first * 100 + a.second * 10 + b.message;
  }));
  // Nothing makes sure that the routine is already waiting, so a message posted early has to be
  // kept until it is taken.
  EXPECT_TRUE(thread.PostToThread(1, 2, 3));
  EXPECT_TRUE(thread.PostToThreadWide(4, 0, 0));
  ASSERT_TRUE(thread.Wait(10000));
  EXPECT_EQ(thread.ExitCode(), 1234);
  EXPECT_FALSE(thread.PostToThread(1, 1, 1));  // the thread has ended
  ThreadMessage none;
  EXPECT_FALSE(TakeThreadMessage(&none));  // not a Thread object's thread
}

}  // namespace
}  // namespace ferrowick::threads
