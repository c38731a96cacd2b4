// A routine that throws ends where it stands and nothing reaches
// std::terminate: the pool's worker goes on with the next task, a Thread
// object's routine ends with kThrewExitCode, a detached routine's thread ends.
#include <atomic>
#include <new>
#include <stdexcept>

#include <gtest/gtest.h>

#include "threads/detached.h"
#include "threads/test_support.h"
#include "threads/thread.h"
#include "threads/thread_pool.h"

namespace ferrowick::threads {
namespace {

using testing::WaitUntil;

TEST(ExceptionBoundary, PoolWorkerGoesOnAfterAThrowingTask) {
  struct Case {
    const char* name;
    TaskRoutine throwing;
  };
  const Case cases[] = {
      {"bad_alloc", [](int32_t, int32_t) { throw std::bad_alloc(); }},
      {"runtime_error", [](int32_t, int32_t) { throw std::runtime_error("task failed"); }},
      {"not an exception class", [](int32_t, int32_t) { throw 42; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ThreadPool pool;
    ASSERT_TRUE(pool.Create(1, 1));  // one worker: the next task runs on the same one
    std::atomic<int> after{0};
    ASSERT_TRUE(pool.QueueTask(c.throwing));
    ASSERT_TRUE(pool.QueueTask([&](int32_t first, int32_t) { after += first; }, 5));
    EXPECT_TRUE(WaitUntil([&] { return after.load() == 5; }));
    EXPECT_TRUE(WaitUntil([&] { return pool.IsDrained(); }));
    EXPECT_EQ(pool.LiveWorkers(), 1);
    EXPECT_TRUE(pool.Close(CloseMode::kRunAndWait));
  }
}

TEST(ExceptionBoundary, ThreadRoutineThatThrowsEndsWithItsExitCode) {
  Thread thread;
  ASSERT_TRUE(thread.Start([](int32_t) -> int32_t { throw std::bad_alloc(); }));
  ASSERT_TRUE(thread.Wait(10000));
  EXPECT_FALSE(thread.IsRunning());
  EXPECT_EQ(thread.ExitCode(), kThrewExitCode);
  // The object is free for the next routine.
  ASSERT_TRUE(thread.Start([](int32_t) { return 3; }));
  ASSERT_TRUE(thread.Wait(10000));
  EXPECT_EQ(thread.ExitCode(), 3);
}

TEST(ExceptionBoundary, DetachedRoutineThatThrowsEndsOnlyItsThread) {
  std::atomic<bool> reached{false};
  ASSERT_TRUE(StartDetached([&] {
    reached = true;
    throw std::runtime_error("login failed");
  }));
  EXPECT_TRUE(WaitUntil([&] { return reached.load(); }));
  // The process is still here and starts the next one.
  std::atomic<bool> next{false};
  ASSERT_TRUE(StartDetached([&] { next = true; }));
  EXPECT_TRUE(WaitUntil([&] { return next.load(); }));
}

}  // namespace
}  // namespace ferrowick::threads
