#include "threads/internal/spawn.h"

#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <memory>
#include <mutex>

namespace ferrowick::threads::internal {

namespace {

#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
// The sanitizers' runtimes need much more stack than the code itself.
constexpr size_t kStackFloor = 1 << 20;
#else
// Windows rounds a reservation up to its 64 KiB allocation granularity; the
// same floor keeps an 8192-byte request usable here.
constexpr size_t kStackFloor = 64 << 10;
#endif

std::mutex injection_mutex;
int spawns_to_skip = 0;      // guarded by injection_mutex
int failures_to_inject = 0;  // guarded by injection_mutex
std::atomic<bool> injecting{false};

bool InjectedFailure() {
  if (!injecting.load(std::memory_order_acquire)) return false;
  std::lock_guard lock(injection_mutex);
  if (spawns_to_skip > 0) {
    --spawns_to_skip;
    return false;
  }
  if (failures_to_inject == 0) return false;
  if (--failures_to_inject == 0) injecting.store(false);
  return true;
}

void* RunBody(void* raw) {
  std::unique_ptr<std::function<void()>> body(static_cast<std::function<void()>*>(raw));
  // Whatever a body lets escape ends its thread here, never the program.
  try {
    (*body)();
  } catch (...) {
  }
  return nullptr;
}

}  // namespace

size_t ReservedStackBytes(size_t stack_bytes) {
  if (stack_bytes == 0) return 0;
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  size_t size = std::max({stack_bytes, kStackFloor, static_cast<size_t>(PTHREAD_STACK_MIN)});
  return (size + page - 1) / page * page;
}

bool SpawnDetached(std::function<void()> body, size_t stack_bytes) {
  if (InjectedFailure()) return false;

  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0) return false;
  bool ok = pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED) == 0;
  if (ok && stack_bytes != 0) {
    ok = pthread_attr_setstacksize(&attr, ReservedStackBytes(stack_bytes)) == 0;
  }
  if (ok) {
    auto* heap_body = new std::function<void()>(std::move(body));
    pthread_t thread;
    ok = pthread_create(&thread, &attr, RunBody, heap_body) == 0;
    if (!ok) delete heap_body;
  }
  pthread_attr_destroy(&attr);
  return ok;
}

void FailSpawnsForTesting(int skip, int count) {
  std::lock_guard lock(injection_mutex);
  spawns_to_skip = skip;
  failures_to_inject = count;
  injecting.store(count > 0, std::memory_order_release);
}

}  // namespace ferrowick::threads::internal
