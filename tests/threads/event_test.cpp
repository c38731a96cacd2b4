// Events: auto-reset signals release one waiter per firing or stay on,
// manual-reset gates release every waiter, released events end every wait,
// and a stop request ends a wait on a Thread object's thread.
#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "threads/event.h"
#include "threads/test_support.h"
#include "threads/thread.h"
#include "threads/wait.h"

namespace ferrowick::threads {
namespace {

using testing::WaitUntil;

// Threads blocked in Wait on one event, counting who got through.
class Waiters {
 public:
  Waiters(Event& event, int count) {
    for (int i = 0; i < count; ++i) {
      threads_.emplace_back([this, &event] {
        const WaitResult r = event.Wait(std::nullopt, false);
        if (r == WaitResult::kSignaled) ++passed_;
        if (r == WaitResult::kClosed) ++closed_;
      });
    }
    EXPECT_TRUE(WaitUntil([&] { return event.Waiters() == count; }));
  }
  void Join() {
    for (std::thread& t : threads_) t.join();
    threads_.clear();
  }
  ~Waiters() { Join(); }
  int passed() const { return passed_.load(); }
  int closed() const { return closed_.load(); }

 private:
  std::vector<std::thread> threads_;
  std::atomic<int> passed_{0}, closed_{0};
};

TEST(AutoResetEvent, AFiringNobodyWaitsForStaysOnForOneWait) {
  Event event(Event::Kind::kAutoReset, false);
  EXPECT_EQ(event.Wait(0), WaitResult::kTimedOut);
  event.Set();
  event.Set();  // already on: still one firing
  EXPECT_TRUE(event.IsOn());
  EXPECT_EQ(event.Wait(0), WaitResult::kSignaled);
  EXPECT_EQ(event.Wait(10), WaitResult::kTimedOut);
  event.Set();
  event.Reset();
  EXPECT_FALSE(event.TryTake());
}

TEST(AutoResetEvent, EachFiringReleasesOneWaiter) {
  Event event(Event::Kind::kAutoReset, false);
  Waiters waiters(event, 3);
  event.Set();
  ASSERT_TRUE(WaitUntil([&] { return waiters.passed() == 1; }));
  event.Set();
  event.Set();  // both handed to the two still waiting, none left over
  ASSERT_TRUE(WaitUntil([&] { return waiters.passed() == 3; }));
  waiters.Join();
  EXPECT_FALSE(event.IsOn());
  EXPECT_FALSE(event.TryTake());
}

TEST(AutoResetEvent, AFiringHandedToAWaiterThatTimesOutIsKept) {
  Event event(Event::Kind::kAutoReset, false);
  for (int round = 0; round < 50; ++round) {
    SCOPED_TRACE(round);
    WaitResult result = WaitResult::kTimedOut;
    std::thread waiter([&] { result = event.Wait(2); });
    WaitUntil([&] { return event.Waiters() == 1; },
              std::chrono::milliseconds(50));  // mostly catches it asleep
    event.Set();
    waiter.join();
    // Either the waiter took the firing, or it is still on: never lost.
    EXPECT_TRUE(result == WaitResult::kSignaled || event.TryTake());
    EXPECT_FALSE(event.TryTake());
  }
}

TEST(ManualResetEvent, AnOpenGateLetsEveryWaiterPass) {
  Event gate(Event::Kind::kManualReset, true);
  EXPECT_EQ(gate.Wait(0), WaitResult::kSignaled);
  EXPECT_EQ(gate.Wait(0), WaitResult::kSignaled);
  gate.Reset();
  EXPECT_EQ(gate.Wait(10), WaitResult::kTimedOut);
  Waiters waiters(gate, 4);
  gate.Set();
  ASSERT_TRUE(WaitUntil([&] { return waiters.passed() == 4; }));
  EXPECT_TRUE(gate.IsOn());
}

TEST(ManualResetEvent, OpeningAndShuttingAtOnceStillReleasesTheWaiters) {
  Event gate(Event::Kind::kManualReset, false);
  Waiters waiters(gate, 3);
  gate.Set();
  gate.Reset();
  waiters.Join();  // would hang if the waiters missed the opening
  EXPECT_EQ(waiters.passed(), 3);
}

TEST(EventClose, EndsEveryWaitUntilReopened) {
  for (Event::Kind kind : {Event::Kind::kAutoReset, Event::Kind::kManualReset}) {
    SCOPED_TRACE(static_cast<int>(kind));
    Event event(kind, false);
    {
      Waiters waiters(event, 2);
      event.Close();
      waiters.Join();
      EXPECT_EQ(waiters.closed(), 2);
    }
    event.Set();  // does nothing on a released event
    EXPECT_EQ(event.Wait(), WaitResult::kClosed);
    event.Reopen(false);
    EXPECT_EQ(event.Wait(0), WaitResult::kTimedOut);
    event.Set();
    EXPECT_EQ(event.Wait(0), WaitResult::kSignaled);
  }
}

TEST(EventStop, AStopRequestEndsTheWaitWithoutTakingTheEvent) {
  Event event(Event::Kind::kAutoReset, false);
  std::atomic<bool> waiting{false};
  std::atomic<int> result{-1};
  std::atomic<int> unstoppable{-1};
  Thread thread;
  ASSERT_TRUE(thread.Start([&](int32_t) {
    waiting = true;
    result = static_cast<int>(event.Wait());
    unstoppable = static_cast<int>(event.Wait(0, false));  // still sees the event itself
    return 0;
  }));
  ASSERT_TRUE(WaitUntil([&] { return waiting.load(); }));
  thread.Terminate();
  ASSERT_TRUE(thread.Wait(10000));
  EXPECT_EQ(result.load(), static_cast<int>(WaitResult::kStopped));
  EXPECT_EQ(unstoppable.load(), static_cast<int>(WaitResult::kTimedOut));
}

TEST(Pump, RunsTheInstalledHookAndIsANoOpWithout) {
  Pump();  // no hook: nothing happens
  int calls = 0;
  SetPumpHook([&] { ++calls; });
  Pump();
  Pump();
  EXPECT_EQ(calls, 2);
  SetPumpHook(nullptr);
  Pump();
  EXPECT_EQ(calls, 2);
}

TEST(Pump, AHookThatChecksItsThreadDoesNothingElsewhere) {
  std::atomic<int> calls{0};
  const std::thread::id window_thread = std::this_thread::get_id();
  SetPumpHook([&] {
    if (std::this_thread::get_id() == window_thread) ++calls;
  });
  std::thread other([] { Pump(); });
  other.join();
  EXPECT_EQ(calls.load(), 0);
  Pump();
  EXPECT_EQ(calls.load(), 1);
  SetPumpHook(nullptr);
}

}  // namespace
}  // namespace ferrowick::threads
