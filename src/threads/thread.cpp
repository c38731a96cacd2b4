/*
 * Runs a routine on a detached OS thread and lets one object follow it through two atomic words,
 * the handle and the thread id. Starting claims the handle word, spawns the thread, waits for its
 * id, registers its record and then publishes the handle. Later calls load that word and look the
 * record up anew, holding it by shared pointer, so a release elsewhere does not pull it away.
 * Suspending, stopping, priority and affinity ask IsFree first, which can itself empty the object.
 */
#include "threads/thread.h"

#include <sched.h>
#include <sys/resource.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <thread>

#include "threads/internal/sliced_wait.h"
#include "threads/internal/spawn.h"
#include "threads/internal/thread_record.h"
#include "threads/wait.h"

namespace ferrowick::threads {

namespace {

using internal::FindHandle;
using internal::FindThreadId;
using internal::kPumpSliceMs;
using internal::RegisterHandle;
using internal::ReleaseHandle;
using internal::RunThreadBody;
using internal::SpawnDetached;
using internal::ThreadRecord;
using internal::WaitInSlices;

// Both values are reserved: the methods tell them from an attached handle by comparison alone, so
// a registered handle must be neither.
constexpr ThreadHandle kEmpty = 0;
constexpr ThreadHandle kClaimed = 1;

// Only widens the number: a negative time-out passes through unchanged, and an absent one stays
// absent.
std::optional<int64_t> Limit(std::optional<int32_t> timeout_ms) {
  if (!timeout_ms.has_value()) return std::nullopt;
  return *timeout_ms;
}

// Windows thread priority levels and the nice values that stand for them.
struct PriorityLevel {
  int32_t level;
  int nice;
};
// Must stay sorted by rising nice value, because Priority takes the first row that is not below
// the measured one.
constexpr PriorityLevel kLevels[] = {{15, -20}, {2, -10}, {1, -5},  {0, 0},
                                     {-1, 5},   {-2, 10}, {-15, 19}};

}  // namespace

struct Thread::Impl {
  std::atomic<ThreadHandle> handle_word{kEmpty};
  // Stored apart from the handle word, so a reader can briefly see one changed and not the other.
  // Start stores it before the handle is published.
  std::atomic<int32_t> thread_id{0};

  // The handle word once no Start of another thread is between its claim
  // and its attach.
  ThreadHandle Settled() const {
    ThreadHandle h = handle_word.load();
    // The claim covers only spawning and registering, not a wait requested in the start options,
    // so this spin does not last for the routine's run.
    while (h == kClaimed) {
      std::this_thread::yield();
      h = handle_word.load();
    }
    return h;
  }

  // Forgets `handle` when the word still holds it; true for the one caller
  // that did.
  bool Forget(ThreadHandle handle) { return handle_word.compare_exchange_strong(handle, kEmpty); }

  // A wait on a handle that no longer names a thread fails: the object is
  // emptied and the wait counts as done.
  bool FailedWait(ThreadHandle handle) {
    // If the word has changed meanwhile, the id may belong to a newer thread and is left alone.
    if (Forget(handle)) thread_id.store(0);
    return true;
  }

  // The record behind the handle word for the operations that first call
  // IsFree; null when the handle names no thread.
  std::shared_ptr<ThreadRecord> Attached() const { return FindHandle(handle_word.load()); }
};

Thread::Thread() : impl_(std::make_unique<Impl>()) {}

Thread::~Thread() { Close(); }

int32_t Thread::EffectiveStackSize(int32_t requested) {
  if (requested == 0) return 0;
  // Negative requests end here too.
  if (requested < 8192) return 8192;
  return requested / 4096 * 4096;
}

bool Thread::IsFree(std::optional<int32_t> close) {
  const ThreadHandle h = impl_->handle_word.load();
  if (h == kEmpty) return true;
  if (h == kClaimed) return false;  // a thread is being started
  std::shared_ptr<ThreadRecord> record = FindHandle(h);
  if (record == nullptr) {
    impl_->Forget(h);  // the wait fails: the id stays
    return true;
  }
  if (!record->ended.IsOn()) return false;
  // Only the caller that empties the word clears the id and releases, so two concurrent calls
  // cannot release the same handle twice. Without close = 1 the table entry stays, and a copy
  // given out through handle_out still finds the record.
  if (impl_->Forget(h)) {
    impl_->thread_id.store(0);
    if (close == 1) ReleaseHandle(h);
  }
  return true;
}

bool Thread::IsRunning() {
  const ThreadHandle h = impl_->handle_word.load();
  if (h == kEmpty) return false;
  if (h == kClaimed) return true;
  std::shared_ptr<ThreadRecord> record = FindHandle(h);
  if (record == nullptr) {
    if (impl_->Forget(h)) impl_->thread_id.store(0);
    return false;
  }
  return !record->ended.IsOn();
}

bool Thread::Start(ThreadRoutine routine, const StartOptions& options) {
  return StartRoutine(std::move(routine), options, true);
}

bool Thread::StartAt(std::intptr_t routine_address, const StartOptions& options) {
  if (routine_address == 0) return false;
  // The address must be that of a function with exactly this signature, since the call goes
  // through the cast pointer.
  auto* routine = reinterpret_cast<int32_t (*)(int32_t)>(routine_address);
  return StartRoutine(routine, options, false);
}

bool Thread::StartRoutine(ThreadRoutine routine, const StartOptions& options, bool store_id) {
  if (!routine || !IsFree(1)) return false;
  ThreadHandle expected = kEmpty;
  // Another start can slip in after IsFree said yes; the swap lets one through and the loser
  // returns false with nothing created.
  if (!impl_->handle_word.compare_exchange_strong(expected, kClaimed)) return false;

  const bool suspended = options.suspended == 1;
  auto record = std::make_shared<ThreadRecord>(suspended);
  const int32_t stack = EffectiveStackSize(options.stack_size.value_or(0));
  const int32_t parameter = options.parameter.value_or(0);
  // The thread's closure owns a share of the record, so the routine can finish and store its
  // result after the object has let go of it.
  const bool created = SpawnDetached([record, routine = std::move(routine),
                                      parameter] { RunThreadBody(record, routine, parameter); },
                                     static_cast<size_t>(stack));
  ThreadHandle handle = kEmpty;
  if (created) {
    // The id must be known before the handle is published, because priority and affinity calls
    // read it through the record.
    record->id_known.Wait(std::nullopt, false);
    if (store_id) impl_->thread_id.store(record->tid.load());
    handle = RegisterHandle(record);
  }
  // Ends the claim on failure as well, where it stores Empty. A word left at Claimed would block
  // later starts and keep Settled spinning.
  impl_->handle_word.store(handle);
  if (!created) {
    if (options.handle_out != nullptr) *options.handle_out = 0;
    return false;
  }

  // A suspended thread cannot end before Resume, so waiting for it here could block the caller for
  // good.
  if (options.wait == 1 && !suspended) {
    const WaitResult result = options.pump == 1 ? WaitInSlices(record->ended, options.timeout_ms)
                                                : record->ended.Wait(Limit(options.timeout_ms));
    if (result == WaitResult::kSignaled) {
      // Read from the local record, so the code is available even if another caller has just
      // closed the object.
      if (options.exit_code_out != nullptr) *options.exit_code_out = record->exit_code.load();
      // A concurrent Close may have taken the handle already; then it does the releasing.
      if (impl_->Forget(handle)) {
        impl_->thread_id.store(0);
        ReleaseHandle(handle);
      }
      if (options.handle_out != nullptr) *options.handle_out = 0;
      return true;
    }
  }
  if (options.handle_out != nullptr) *options.handle_out = handle;
  return true;
}

bool Thread::Wait(std::optional<int32_t> timeout_ms) {
  const ThreadHandle h = impl_->Settled();
  if (h == kEmpty) return true;
  std::shared_ptr<ThreadRecord> record = FindHandle(h);
  if (record == nullptr) return impl_->FailedWait(h);
  return record->ended.Wait(Limit(timeout_ms)) == WaitResult::kSignaled;
}

bool Thread::WaitPumping(std::optional<int32_t> timeout_ms) {
  const ThreadHandle h = impl_->Settled();
  if (h == kEmpty) return true;
  std::shared_ptr<ThreadRecord> record = FindHandle(h);
  if (record == nullptr) return impl_->FailedWait(h);
  return WaitInSlices(record->ended, timeout_ms) == WaitResult::kSignaled;
}

bool Thread::WaitWithMessages(std::optional<int32_t> timeout_ms) {
  const ThreadHandle h = impl_->Settled();
  if (h == kEmpty) return true;
  std::shared_ptr<ThreadRecord> record = FindHandle(h);
  if (record == nullptr) return impl_->FailedWait(h);
  const bool limited = timeout_ms.has_value() && *timeout_ms >= 0;
  // The sum is made in 64 bits, so a large time-out does not overflow.
  const int64_t deadline = limited ? NowMs() + *timeout_ms : 0;
  for (;;) {
    int64_t slice = kPumpSliceMs;
    // The last slice is cut to what remains: 40 ms gives waits of about 15, 15 and 10 ms. A
    // time-out of 0 looks once and returns without pumping.
    if (limited) slice = std::min<int64_t>(slice, std::max<int64_t>(deadline - NowMs(), 0));
    const WaitResult result = record->ended.Wait(slice);
    if (result != WaitResult::kTimedOut) return result == WaitResult::kSignaled;
    if (limited && NowMs() >= deadline) return false;
    Pump();
  }
}

bool Thread::Suspend() {
  if (IsFree()) return false;
  std::shared_ptr<ThreadRecord> record = impl_->Attached();
  // The record can be null although IsFree said false, since another thread may close the object
  // between the two steps.
  return record != nullptr && record->Suspend();
}

bool Thread::Resume() {
  if (IsFree()) return false;
  std::shared_ptr<ThreadRecord> record = impl_->Attached();
  return record != nullptr && record->Resume();
}

bool Thread::Close() {
  // Waits out a start in progress; emptying the word under it would be undone when that start
  // stores its handle.
  impl_->Settled();
  // The exchange hands the old handle to one caller, so concurrent calls release it once.
  const ThreadHandle h = impl_->handle_word.exchange(kEmpty);
  if (h == kEmpty) return true;
  impl_->thread_id.store(0);
  return ReleaseHandle(h);
}

bool Thread::Terminate() {
  if (IsFree()) return true;
  std::shared_ptr<ThreadRecord> record = impl_->Attached();
  if (record == nullptr) return false;
  record->stop.Request();
  return true;
}

// Does not go through IsFree, which would forget an ended thread and lose the exit code being
// asked for.
int32_t Thread::ExitCode() {
  const ThreadHandle h = impl_->handle_word.load();
  if (h == kEmpty) return 0;
  std::shared_ptr<ThreadRecord> record = FindHandle(h);
  return record == nullptr ? 0 : record->exit_code.load();
}

int32_t Thread::Priority() {
  if (IsFree()) return 0;
  std::shared_ptr<ThreadRecord> record = impl_->Attached();
  if (record == nullptr) return kPriorityError;
  // -1 is also a valid nice value, so errno has to be cleared first to tell it from a failure.
  errno = 0;
  const int nice = getpriority(PRIO_PROCESS, static_cast<id_t>(record->tid.load()));
  if (nice == -1 && errno != 0) return kPriorityError;
  for (const PriorityLevel& level : kLevels) {
    // Values between two rows go to the weaker level: nice 7 passes the rows up to 5, stops at 10
    // and gives -2.
    if (nice <= level.nice) return level.level;
  }
  return kLevels[std::size(kLevels) - 1].level;
}

bool Thread::SetPriority(int32_t priority) {
  if (IsFree()) return false;
  std::shared_ptr<ThreadRecord> record = impl_->Attached();
  if (record == nullptr) return false;
  for (const PriorityLevel& level : kLevels) {
    // Only exact levels match; 3, for example, falls through to false.
    if (level.level == priority) {
      return setpriority(PRIO_PROCESS, static_cast<id_t>(record->tid.load()), level.nice) == 0;
    }
  }
  return false;  // not one of the priority levels
}

bool Thread::SetAffinity(int32_t mask) {
  if (IsFree()) return false;
  std::shared_ptr<ThreadRecord> record = impl_->Attached();
  if (record == nullptr) return false;
  cpu_set_t set;
  CPU_ZERO(&set);
  for (int cpu = 0; cpu < 32; ++cpu) {
    // The unsigned cast keeps bit 31 an ordinary bit when the mask is negative. Mask 5 selects
    // CPUs 0 and 2; mask 0 leaves the set empty, which the system refuses. CPUs above 31 cannot be
    // named.
    if ((static_cast<uint32_t>(mask) >> cpu) & 1u) CPU_SET(cpu, &set);
  }
  return sched_setaffinity(record->tid.load(), sizeof(set), &set) == 0;
}

// Can return the claim marker 1 while a start is in progress.
ThreadHandle Thread::Handle() const { return impl_->handle_word.load(std::memory_order_relaxed); }

void Thread::AttachHandle(ThreadHandle handle) {
  Close();
  // The id is not looked up, and PostToThread goes by the id rather than by the handle.
  if (handle != kClaimed) impl_->handle_word.store(handle);
}

int32_t Thread::ThreadId() const { return impl_->thread_id.load(std::memory_order_relaxed); }

bool TakeThreadMessage(ThreadMessage* out, std::optional<int32_t> timeout_ms) {
  // Null on threads that have no record, which then get false without waiting.
  ThreadRecord* record = internal::CurrentThreadRecord();
  return record != nullptr && record->Take(out, timeout_ms);
}

bool Thread::PostToThread(int32_t message, int32_t first, int32_t second) {
  std::shared_ptr<ThreadRecord> record = FindThreadId(ThreadId());
  return record != nullptr && record->Post({message, first, second});
}

bool Thread::PostToThreadWide(int32_t message, int32_t first, int32_t second) {
  return PostToThread(message, first, second);
}

}  // namespace ferrowick::threads
