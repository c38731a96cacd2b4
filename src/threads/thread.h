// The Thread object: one OS thread that can be started, waited for (also while
// keeping the window responsive), suspended before it runs, asked to stop and
// forgotten.
//
// What the program uses: it keeps one object, the job thread, for its whole
// run. The start button runs the Scrape job on it with Start (no options, so
// nothing waits); the stop button calls Terminate, whose stop request ends the
// job's pauses and its pool waits at once, and then Close; the exit routine
// calls Close, which lets a running job go on without stopping it. The rest
// (the other waits, Suspend and Resume, priority and affinity, handles, thread
// messages) completes the object for other callers; the program itself does
// not call it.
//
// The handle word is Empty (0), Claimed (1) or Attached (a handle); Start
// claims it by compare-and-swap, so of two concurrent starts one goes on.
//
// A handle names the shared completion state of one started thread in a
// process-wide table; releasing it removes the entry, and a handle that names
// nothing behaves as an invalid platform handle (a wait on it fails, which
// empties the object). The thread itself is detached: nothing ever kills it.
// Every wait below, made on a thread that has been asked to stop, returns at
// once as if it had timed out.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace ferrowick::threads {

using ThreadRoutine = std::function<int32_t(int32_t)>;
using ThreadHandle = std::intptr_t;

// What Priority returns when the thread's priority cannot be read.
inline constexpr int32_t kPriorityError = 0x7FFFFFFF;

// The exit code of a thread whose routine ended by throwing: the exception
// goes no further than the thread, which ends as if the routine had returned.
inline constexpr int32_t kThrewExitCode = -1;

// A message posted with PostToThread: three integers.
struct ThreadMessage {
  int32_t message = 0;
  int32_t first = 0;
  int32_t second = 0;
};

// Takes the oldest message posted to the calling thread (a Thread object's
// thread), waiting up to `timeout_ms` (default 0: only looks; negative or
// left out: no limit). False when none came, on other threads, and when the
// thread has been asked to stop.
bool TakeThreadMessage(ThreadMessage* out, std::optional<int32_t> timeout_ms = 0);

// Optional arguments of Start and StartAt, in their fixed order.
struct StartOptions {
  std::optional<int32_t> parameter = std::nullopt;  // default 0
  ThreadHandle* handle_out = nullptr;
  std::optional<int32_t> suspended = std::nullopt;   // 1: created waiting for Resume
  std::optional<int32_t> wait = std::nullopt;        // 1: wait for the thread (not when suspended)
  std::optional<int32_t> timeout_ms = std::nullopt;  // default no limit
  int32_t* exit_code_out = nullptr;
  std::optional<int32_t> pump = std::nullopt;        // 1: pump while waiting
  std::optional<int32_t> stack_size = std::nullopt;  // default the platform's
};

class Thread {
 public:
  Thread();
  ~Thread();  // performs Close; a running thread is not stopped
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;

  // True when no thread is attached or the attached one has ended; an ended
  // thread is then forgotten (its handle released when close = 1, otherwise
  // only dropped). False while the thread runs or is being started.
  bool IsFree(std::optional<int32_t> close = std::nullopt);
  // True while the attached thread has not ended (also while it waits at its
  // start gate); an ended thread stays attached.
  bool IsRunning();
  // Starts `routine(parameter)` on a new thread once the object is free (an
  // ended thread is released first). With wait = 1 (and not suspended) it
  // waits, pumping in 15 ms slices when pump = 1; a thread that ended in
  // that wait is forgotten, with handle out 0 and its exit code stored.
  // True when the thread was created and any wait ended or timed out.
  //   Start(f, {.wait = 1, .timeout_ms = 50})  // true after ~50 ms, Attached
  bool Start(ThreadRoutine routine, const StartOptions& options = {});
  // Start for a routine given as the address of an int32_t(int32_t)
  // function; 0 gives false. The thread id word keeps its value.
  bool StartAt(std::intptr_t routine_address, const StartOptions& options = {});
  // True when the thread ended (it stays attached) or none is attached;
  // false at the time-out (left out or negative: no limit).
  bool Wait(std::optional<int32_t> timeout_ms = std::nullopt);
  // Wait that pumps: a first wait of t mod 15 ms, then at most t div 15
  // slices of 15 ms with a pump before each (left out or -1: slices until
  // the end). t = 20: 5 ms and one slice; t = 14: 14 ms and none.
  bool WaitPumping(std::optional<int32_t> timeout_ms = std::nullopt);
  // Wait that keeps the window's events flowing: waits in slices of at most
  // 15 ms and pumps between them, until the thread ends or `timeout_ms`
  // (left out or negative: no limit) has passed since the call.
  bool WaitWithMessages(std::optional<int32_t> timeout_ms = std::nullopt);
  // Holds a thread started suspended one more time; false for a thread whose
  // routine already runs, an ended thread and an Empty object.
  bool Suspend();
  // Undoes one Suspend (the routine starts when none is left); true for a
  // running thread too. False for an ended thread and an Empty object.
  bool Resume();
  // Forgets the thread and releases its handle; the thread goes on running.
  // True on an Empty object; false when the handle named nothing.
  bool Close();
  // Asks the thread to stop: its Pause and the pool's Close and WaitTaskDone
  // return at once, and a thread still at its start gate ends without
  // running. A thread asked to stop ends with exit code 0. The object stays
  // attached until Close. True also when no thread runs.
  bool Terminate();
  // 259 while the thread runs, then its exit code (kThrewExitCode when the
  // routine threw); 0 on an Empty object.
  int32_t ExitCode();
  // The platform priority level (-15, -2..2, 15) that the thread's nice value
  // stands for; 0 when free, kPriorityError when it cannot be read.
  int32_t Priority();
  // Sets one of the levels -15, -2..2, 15 as the thread's nice value (19, 10,
  // 5, 0, -5, -10, -20); false for other values and when the system refuses
  // (raising the priority needs privileges).
  bool SetPriority(int32_t priority);
  // Binds the thread to the processors whose bits are set (bit n = CPU n).
  bool SetAffinity(int32_t mask);
  ThreadHandle Handle() const;
  // Performs Close, then stores `handle` without setting the thread id. The
  // claim marker 1 is not stored (it would look like a start in progress).
  void AttachHandle(ThreadHandle handle);
  // The Linux thread id of the thread started by Start; 0 when none.
  int32_t ThreadId() const;
  // Queues a message for the thread with the stored id (see
  // TakeThreadMessage); false with no id or once that thread has ended.
  bool PostToThread(int32_t message, int32_t first, int32_t second);
  // The same: messages carry only integers, so there is no text to widen.
  bool PostToThreadWide(int32_t message, int32_t first, int32_t second);

  // The stack size Start passes on for a requested size: 0 stays 0 (the
  // platform default), below 8192 gives 8192, else rounded down to 4096s.
  //   5000 -> 8192, 10000 -> 8192, 12289 -> 12288
  static int32_t EffectiveStackSize(int32_t requested);

 private:
  struct Impl;
  bool StartRoutine(ThreadRoutine routine, const StartOptions& options, bool store_id);
  std::unique_ptr<Impl> impl_;
};

}  // namespace ferrowick::threads
