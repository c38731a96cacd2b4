// Starting and waiting: the Start and Wait outcomes, the handle word's
// states, stack sizes and the pumping waits' slices.
#include <pthread.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "threads/internal/spawn.h"
#include "threads/test_support.h"
#include "threads/thread.h"
#include "threads/wait.h"

namespace ferrowick::threads {
namespace {

using testing::ElapsedMs;
using testing::Gate;
using testing::WaitUntil;

// Counts the pumps made on the thread that installed it.
class PumpCounter {
 public:
  // The hook keeps a pointer to this object, so a counter must stay where it was built. The
  // optional callback receives the number of the current pump, starting at 1.
  explicit PumpCounter(std::function<void(int)> on_pump = nullptr)
      : owner_(std::this_thread::get_id()), on_pump_(std::move(on_pump)) {
    SetPumpHook([this] {
      // Pumps made on other threads are ignored. This keeps the counts exact and lets count_ be a
      // plain int.
      if (std::this_thread::get_id() != owner_) return;
      ++count_;
      if (on_pump_) on_pump_(count_);
    });
  }
  // Removes the hook without restoring an earlier one, so the lifetimes of two counters must not
  // overlap.
  ~PumpCounter() { SetPumpHook(nullptr); }
  int count() const { return count_; }

 private:
  std::thread::id owner_;
  std::function<void(int)> on_pump_;
  int count_ = 0;
};

// A plain function, since StartAt needs an address and a capturing lambda has none to offer.
int32_t ReturnSeventeen(int32_t parameter) { return 17 + parameter; }

TEST(ThreadStart, RunsTheRoutineAndIsRunningUntilItReturns) {
  Gate gate;
  std::atomic<int32_t> seen{-1};
  Thread thread;
  ASSERT_TRUE(thread.Start([&](int32_t p) {
    seen = p;
    gate.Pass();
    return 5;
  }));
  EXPECT_NE(thread.Handle(), 0);
  // The value 1 is the claim marker and never a real handle, so it must not show once Start has
  // returned.
  EXPECT_NE(thread.Handle(), 1);
  EXPECT_NE(thread.ThreadId(), 0);
  EXPECT_TRUE(thread.IsRunning());
  EXPECT_FALSE(thread.IsFree());
  EXPECT_EQ(thread.ExitCode(), 259);
  // A time-out of 0 only asks whether the thread has ended. The gate keeps it running, which makes
  // this answer and the 259 above certain.
  EXPECT_FALSE(thread.Wait(0));
  gate.Open();
  ASSERT_TRUE(thread.Wait(10000));
  EXPECT_EQ(seen.load(), 0);  // parameter left out
  EXPECT_FALSE(thread.IsRunning());
  EXPECT_EQ(thread.ExitCode(), 5);
  EXPECT_NE(thread.Handle(), 0);  // an ended thread stays attached until forgotten
  // With the argument 1, IsFree also releases the handle of the ended thread, and the object is
  // empty afterwards.
  EXPECT_TRUE(thread.IsFree(1));
  EXPECT_EQ(thread.Handle(), 0);
  EXPECT_EQ(thread.ThreadId(), 0);
}

TEST(ThreadStart, SecondStartWhileRunningChangesNothing) {
  Gate gate;
  Thread thread;
  ThreadHandle first_handle = 0;
  ASSERT_TRUE(thread.Start(
      [&](int32_t) {
        gate.Pass();
        return 0;
      },
      {.handle_out = &first_handle}));
  const int32_t first_id = thread.ThreadId();
  std::atomic<bool> second_ran{false};
  // The first thread is held at the gate, so this Start must fail and leave both its handle and
  // its id in place.
  EXPECT_FALSE(thread.Start([&](int32_t) {
    second_ran = true;
    return 0;
  }));
  EXPECT_EQ(thread.Handle(), first_handle);
  EXPECT_EQ(thread.ThreadId(), first_id);

  gate.Open();
  ASSERT_TRUE(thread.Wait(10000));
  // No Close is needed in between: the object still holds the ended thread, and Start replaces it.
  ASSERT_TRUE(thread.Start(
      [&](int32_t) {
        second_ran = true;
        return 0;
      },
      {.wait = 1}));
  EXPECT_TRUE(second_ran.load());

  // The first thread's handle was released: it names no thread any more, so
  // a wait on it fails, which counts as done and empties the object.
  Thread other;
  other.AttachHandle(first_handle);
  EXPECT_EQ(other.Handle(), first_handle);
  EXPECT_TRUE(other.Wait(0));
  EXPECT_EQ(other.Handle(), 0);
}

TEST(ThreadStart, WaitWithoutLimitReturnsTheExitCodeAndEmptiesTheObject) {
  Thread thread;
  // The 99 shows that Start really writes the handle. It must be 0 here, because the thread has
  // already ended and been released when Start returns.
  ThreadHandle handle = 99;
  int32_t exit_code = 0;
  std::atomic<bool> returned{false};
  ASSERT_TRUE(thread.Start(
      [&](int32_t p) {
        returned = true;
        return p * 2;
      },
      {.parameter = 21, .handle_out = &handle, .wait = 1, .exit_code_out = &exit_code}));
  EXPECT_TRUE(returned.load());
  EXPECT_EQ(exit_code, 42);
  EXPECT_EQ(handle, 0);
  EXPECT_EQ(thread.Handle(), 0);
  EXPECT_EQ(thread.ThreadId(), 0);
}

TEST(ThreadStart, WaitThatTimesOutLeavesTheThreadAttached) {
  Gate gate;
  Thread thread;
  ThreadHandle handle = 0;
  int32_t exit_code = -7;
  const auto begin = std::chrono::steady_clock::now();
  // Start succeeds although the thread does not end in time, since a time-out ends only the
  // waiting and not the thread.
  ASSERT_TRUE(thread.Start(
      [&](int32_t) {
        gate.Pass();
        return 3;
      },
      {.handle_out = &handle, .wait = 1, .timeout_ms = 50, .exit_code_out = &exit_code}));
  // Allows 5 ms less than the requested 50 for inexact timers.
  EXPECT_GE(ElapsedMs(begin), 45);
  EXPECT_NE(handle, 0);
  EXPECT_EQ(handle, thread.Handle());
  EXPECT_EQ(exit_code, -7);  // only written when the thread ended
  EXPECT_TRUE(thread.IsRunning());
  gate.Open();
  EXPECT_TRUE(thread.Wait(10000));
}

TEST(ThreadStart, SuspendedStartDoesNotWaitAndRunsOnlyAfterResume) {
  std::atomic<bool> ran{false};
  Thread thread;
  ThreadHandle handle = 0;
  // The wait is asked for but must be skipped: the thread cannot end before someone resumes it,
  // and this call has no time-out.
  ASSERT_TRUE(thread.Start(
      [&](int32_t) {
        ran = true;
        return 0;
      },
      {.handle_out = &handle, .suspended = 1, .wait = 1}));
  EXPECT_NE(handle, 0);  // not waited for
  EXPECT_TRUE(thread.IsRunning());
  EXPECT_FALSE(thread.Wait(50));
  EXPECT_FALSE(ran.load());

  // Suspensions are counted. The suspended start holds the thread once and this call makes it two,
  // so the first Resume brings it to one and the second lets it run.
  EXPECT_TRUE(thread.Suspend());  // held twice now
  EXPECT_TRUE(thread.Resume());
  EXPECT_FALSE(thread.Wait(30));
  EXPECT_FALSE(ran.load());
  EXPECT_TRUE(thread.Resume());
  EXPECT_TRUE(thread.Wait(10000));
  EXPECT_TRUE(ran.load());
}

TEST(ThreadStart, SuspendReportsFalseForARunningThread) {
  Gate gate;
  std::atomic<bool> running{false};
  Thread thread;
  ASSERT_TRUE(thread.Start([&](int32_t) {
    running = true;
    gate.Pass();
    return 0;
  }));
  // Makes sure that the routine has begun, because a thread that has not run yet can still be
  // suspended.
  ASSERT_TRUE(WaitUntil([&] { return running.load(); }));
  EXPECT_FALSE(thread.Suspend());
  // Resume succeeds on a thread that is not held, although Suspend was refused.
  EXPECT_TRUE(thread.Resume());
  gate.Open();
  ASSERT_TRUE(thread.Wait(10000));
  EXPECT_FALSE(thread.Suspend());  // ended: forgotten, nothing to suspend
  EXPECT_EQ(thread.Handle(), 0);
}

TEST(ThreadStart, StackSizes) {
  struct Case {
    int32_t requested, effective;
  };
  // Sizes are rounded down to a multiple of 4096 with a floor of 8192: 10000 gives 8192, and 12289
  // gives 12288. A negative size gets the floor, while 0 stays 0 and means the default.
  for (const Case& c : std::initializer_list<Case>{{5000, 8192},
                                                   {8192, 8192},
                                                   {10000, 8192},
                                                   {12289, 12288},
                                                   {0, 0},
                                                   {-5, 8192},
                                                   {1 << 20, 1 << 20}}) {
    SCOPED_TRACE(c.requested);
    EXPECT_EQ(Thread::EffectiveStackSize(c.requested), c.effective);
  }
}

TEST(ThreadStart, TheStackSizeReachesTheThread) {
  // Starts a thread with the given size and returns the stack size it finds for itself. The wait
  // without a time-out means that the routine has stored the value before it is read.
  auto reserved_stack = [](std::optional<int32_t> requested) {
    std::atomic<size_t> size{0};
    Thread thread;
    thread.Start(
        [&](int32_t) {
          pthread_attr_t attr;
          size_t bytes = 0;
          if (pthread_getattr_np(pthread_self(), &attr) == 0) {
            pthread_attr_getstacksize(&attr, &bytes);
            pthread_attr_destroy(&attr);
          }
          size = bytes;
          return 0;
        },
        {.wait = 1, .stack_size = requested});
    return size.load();
  };
  // The C library may hand out a cached stack somewhat larger than asked.
  const size_t platform_default = reserved_stack(std::nullopt);
  // A size of 0 must have the same effect as leaving the size out.
  EXPECT_EQ(reserved_stack(0), platform_default);
  const size_t small = reserved_stack(5000);
  // The request of 5000 is first raised to 8192. ReservedStackBytes then gives the least that may
  // be reserved for it.
  EXPECT_GE(small, internal::ReservedStackBytes(8192));
  EXPECT_LT(small, platform_default);
  EXPECT_GE(reserved_stack(40 << 20), size_t{40} << 20);
}

TEST(ThreadStart, StartAtRunsAnAddressAndKeepsTheIdWord) {
  Thread thread;
  EXPECT_FALSE(thread.StartAt(0));
  EXPECT_EQ(thread.Handle(), 0);
  ThreadHandle handle = 0;
  ASSERT_TRUE(thread.StartAt(reinterpret_cast<std::intptr_t>(&ReturnSeventeen),
                             {.parameter = 3, .handle_out = &handle, .suspended = 1}));
  // StartAt does not store a thread id, unlike Start. Posting needs the id, so it fails although
  // the thread exists.
  EXPECT_EQ(thread.ThreadId(), 0);
  EXPECT_FALSE(thread.PostToThread(1, 2, 3));  // no id to post to
  EXPECT_TRUE(thread.Resume());
  ASSERT_TRUE(thread.Wait(10000));
  // The routine adds its parameter 3 to 17.
  EXPECT_EQ(thread.ExitCode(), 20);
  EXPECT_EQ(handle, thread.Handle());
}

TEST(ThreadStart, WaitsOnAnEmptyObjectReturnAtOnce) {
  Thread thread;
  EXPECT_TRUE(thread.IsFree());
  EXPECT_FALSE(thread.IsRunning());
  // With no thread attached there is nothing to wait for, close or end, so these calls report
  // success at once, even without a time-out.
  EXPECT_TRUE(thread.Wait());
  EXPECT_TRUE(thread.WaitPumping());
  EXPECT_TRUE(thread.WaitWithMessages());
  EXPECT_TRUE(thread.Close());
  EXPECT_TRUE(thread.Terminate());
  EXPECT_EQ(thread.ExitCode(), 0);
  EXPECT_EQ(thread.Priority(), 0);
  // Calls that need a thread to act on report failure instead.
  EXPECT_FALSE(thread.Suspend());
  EXPECT_FALSE(thread.Resume());
  EXPECT_FALSE(thread.SetPriority(0));
  EXPECT_FALSE(thread.SetAffinity(1));
}

TEST(ThreadStart, WaitPumpingMakesTheStatedSlices) {
  struct Case {
    int32_t timeout_ms;
    int pumps;
  };
  Gate gate;
  Thread thread;
  ASSERT_TRUE(thread.Start([&](int32_t) {
    gate.Pass();
    return 0;
  }));
  // The counts fit one pump after each full slice of 15 ms: 100 ms holds six slices and 30 ms two.
  // The remainder is waited out without a pump, so 14 ms gives none.
  for (const Case& c : std::initializer_list<Case>{{20, 1}, {14, 0}, {100, 6}, {0, 0}, {30, 2}}) {
    SCOPED_TRACE(c.timeout_ms);
    PumpCounter pumps;
    const auto begin = std::chrono::steady_clock::now();
    EXPECT_FALSE(thread.WaitPumping(c.timeout_ms));
    EXPECT_EQ(pumps.count(), c.pumps);
    EXPECT_GE(ElapsedMs(begin), c.timeout_ms - 5);
  }
  gate.Open();
  EXPECT_TRUE(thread.WaitPumping(-1));
}

TEST(ThreadStart, WaitPumpingWithoutLimitPumpsUntilTheThreadEnds) {
  Gate gate;
  Thread thread;
  ASSERT_TRUE(thread.Start([&](int32_t) {
    gate.Pass();
    return 0;
  }));
  // The gate opens in the third pump, so a wait that did not pump would never end.
  PumpCounter pumps([&](int count) {
    if (count == 3) gate.Open();
  });
  EXPECT_TRUE(thread.WaitPumping());
  EXPECT_GE(pumps.count(), 3);
}

TEST(ThreadStart, StartWithPumpAndTimeOutPumpsBetweenSlices) {
  Gate gate;
  Thread thread;
  PumpCounter pumps;
  ThreadHandle handle = 0;
  ASSERT_TRUE(thread.Start(
      [&](int32_t) {
        gate.Pass();
        return 0;
      },
      {.handle_out = &handle, .wait = 1, .timeout_ms = 100, .pump = 1}));
  // The same 100 ms give the same six pumps as in WaitPumping.
  EXPECT_EQ(pumps.count(), 6);
  EXPECT_EQ(handle, thread.Handle());
  gate.Open();
  int32_t exit_code = -1;
  Thread quick;
  // Pumping without a time-out ends like a plain wait: the exit code is stored and the object is
  // emptied.
  ASSERT_TRUE(
      quick.Start([](int32_t) { return 8; }, {.wait = 1, .exit_code_out = &exit_code, .pump = 1}));
  EXPECT_EQ(exit_code, 8);
  EXPECT_EQ(quick.Handle(), 0);
  EXPECT_TRUE(thread.Wait(10000));
}

TEST(ThreadStart, WaitWithMessagesPumpsAndEndsWithTheThread) {
  Gate gate;
  Thread thread;
  ASSERT_TRUE(thread.Start([&](int32_t) {
    gate.Pass();
    return 0;
  }));
  {
    // The block removes this counter before the next one is built. Its destructor would otherwise
    // clear the hook of the second counter.
    PumpCounter pumps;
    EXPECT_FALSE(thread.WaitWithMessages(40));
    EXPECT_GE(pumps.count(), 1);
  }
  PumpCounter pumps([&](int count) {
    if (count == 2) gate.Open();
  });
  EXPECT_TRUE(thread.WaitWithMessages());
}

TEST(ThreadStart, OfTwoConcurrentStartsExactlyOneGoesOn) {
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    // The gate holds the winning thread until both starters are done. If it could end earlier, the
    // second Start would find an ended thread and succeed too.
    Gate gate;
    Thread thread;
    std::atomic<int> successes{0};
    std::vector<std::thread> starters;
    for (int i = 0; i < 2; ++i) {
      starters.emplace_back([&] {
        if (thread.Start([&](int32_t) {
              gate.Pass();
              return 0;
            }))
          ++successes;
      });
    }
    // Both starters must have finished before the successes are counted.
    for (std::thread& t : starters) t.join();
    EXPECT_EQ(successes.load(), 1);
    gate.Open();
    EXPECT_TRUE(thread.Wait(10000));
  }
}

TEST(ThreadStart, IsFreeWithoutCloseOnlyDropsTheHandle) {
  Thread thread;
  ThreadHandle handle = 0;
  ASSERT_TRUE(thread.Start([](int32_t) { return 4; }, {.handle_out = &handle}));
  ASSERT_TRUE(thread.Wait(10000));
  // Without an argument, IsFree empties the object but does not release the handle, so the
  // caller's copy can be used below.
  EXPECT_TRUE(thread.IsFree());
  EXPECT_EQ(thread.Handle(), 0);

  // The caller's copy still names the ended thread.
  Thread holder;
  holder.AttachHandle(handle);
  // Attaching a handle brings no thread id with it.
  EXPECT_EQ(holder.ThreadId(), 0);
  EXPECT_TRUE(holder.Wait(0));
  EXPECT_EQ(holder.Handle(), handle);
  EXPECT_EQ(holder.ExitCode(), 4);
  EXPECT_TRUE(holder.IsFree(1));  // releases it for good
  // The handle has been released, so Close has something attached but cannot release it and
  // returns false. On an empty object it returns true.
  holder.AttachHandle(handle);
  EXPECT_FALSE(holder.Close());  // nothing left to release
}

TEST(ThreadStart, AForeignHandleCountsAsNoThread) {
  Thread thread;
  // No Start handed out this value. IsRunning notices that and empties the object, which is why
  // the handle has to be attached again for the next check.
  thread.AttachHandle(0x7777770);
  EXPECT_FALSE(thread.IsRunning());
  EXPECT_EQ(thread.Handle(), 0);
  thread.AttachHandle(0x7777770);
  // A wait on such a handle counts as done and does not run into its time-out.
  EXPECT_TRUE(thread.WaitPumping(30));
  EXPECT_EQ(thread.Handle(), 0);
  thread.AttachHandle(1);  // the claim marker is never stored
  EXPECT_EQ(thread.Handle(), 0);
}

}  // namespace
}  // namespace ferrowick::threads
