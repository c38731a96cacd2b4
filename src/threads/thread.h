// The Thread object: one OS thread that can be started, waited for (also while
// keeping the window responsive), suspended before it runs, asked to stop and
// forgotten. The handle word is Empty (0), Claimed (1) or Attached (a handle);
// Start claims it by compare-and-swap, so of two concurrent starts one goes on.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

namespace ferrowick::threads {

using ThreadRoutine = std::function<int32_t(int32_t)>;
using ThreadHandle = std::intptr_t;

// Optional arguments of Start and StartAt, in their fixed order.
struct StartOptions {
  std::optional<int32_t> parameter;        // default 0
  ThreadHandle* handle_out = nullptr;
  std::optional<int32_t> suspended;        // 1: created waiting for Resume
  std::optional<int32_t> wait;             // 1: wait for the thread (not when suspended)
  std::optional<int32_t> timeout_ms;       // default no limit
  int32_t* exit_code_out = nullptr;
  std::optional<int32_t> pump;             // 1: pump while waiting
  std::optional<int32_t> stack_size;       // default the platform's
};

class Thread {
 public:
  Thread();
  ~Thread();  // performs Close; a running thread is not stopped
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;

  bool IsFree(std::optional<int32_t> close = std::nullopt);
  bool IsRunning();
  bool Start(ThreadRoutine routine, const StartOptions& options = {});
  bool StartAt(std::intptr_t routine_address, const StartOptions& options = {});
  bool Wait(std::optional<int32_t> timeout_ms = std::nullopt);
  bool WaitPumping(std::optional<int32_t> timeout_ms = std::nullopt);
  bool WaitWithMessages(std::optional<int32_t> timeout_ms = std::nullopt);
  bool Suspend();
  bool Resume();
  bool Close();
  // Asks the thread to stop: its Pause and the pool's Close and WaitTaskDone
  // return at once. The object stays attached until Close.
  bool Terminate();
  int32_t ExitCode();
  int32_t Priority();
  bool SetPriority(int32_t priority);
  bool SetAffinity(int32_t mask);
  ThreadHandle Handle() const;
  void AttachHandle(ThreadHandle handle);
  int32_t ThreadId() const;
  bool PostToThread(int32_t message, int32_t first, int32_t second);
  bool PostToThreadWide(int32_t message, int32_t first, int32_t second);

  // The stack size Start passes on for a requested size: 0 stays 0 (the
  // platform default), below 8192 gives 8192, else rounded down to 4096s.
  static int32_t EffectiveStackSize(int32_t requested);

 private:
  struct Impl;
  Impl* impl_;
};

}  // namespace ferrowick::threads
