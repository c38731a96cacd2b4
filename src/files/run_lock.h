// The run directory of a run and the lock that keeps two runs on the same
// directory apart, for both front ends: an exclusive flock on
// ".ferrowick-run.lock" in it. ferrowick-run holds it for the life of the
// process, the window while its runs go on; the system lets go of it when the
// process ends, however it ends.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace ferrowick::files {

inline constexpr char kLockFileName[] = ".ferrowick-run.lock";

// Empty when `directory` is an existing folder the process may write to;
// otherwise a one-line reason.
std::string CheckRunDirectory(const std::filesystem::path& directory);

class RunLock {
 public:
  enum class Outcome { kLocked, kBusy, kStopped, kFailed };

  RunLock() = default;
  ~RunLock();
  RunLock(const RunLock&) = delete;
  RunLock& operator=(const RunLock&) = delete;

  // Takes the lock of `directory`. With `wait`, waits for another run to let
  // go of it, looking every 100 ms, until `stopped` says the run is to end
  // (kStopped); without, answers kBusy at once. `on_wait` is called once when
  // the lock is found held, before any waiting. kFailed when the lock file
  // cannot be opened; `problem` then holds the reason.
  // A lock already held is kept (kLocked).
  Outcome Acquire(const std::filesystem::path& directory, bool wait,
                  const std::function<bool()>& stopped, const std::function<void()>& on_wait,
                  std::string* problem);

  // Whether this object holds the lock.
  bool Held() const { return held_; }
  // Lets go of the lock (nothing when none is held).
  void Release();

 private:
  int fd_ = -1;
  bool held_ = false;
};

}  // namespace ferrowick::files
