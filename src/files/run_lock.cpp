/*
 * Checks that a run directory can be used, then holds an exclusive flock on a file inside it. The
 * lock lasts as long as the descriptor in fd_ stays open, so Acquire keeps it open on success and
 * Release closes it. held_ tells a taken lock from a descriptor left by an unsuccessful attempt.
 */
#include "files/run_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

namespace ferrowick::files {

std::string CheckRunDirectory(const std::filesystem::path& directory) {
  std::error_code error;
  const auto status = std::filesystem::status(directory, error);
  if (!std::filesystem::exists(status)) {
    return "the run directory " + directory.string() + " does not exist";
  }
  if (!std::filesystem::is_directory(status)) {
    return "the run directory " + directory.string() + " is no directory";
  }
  // Creating an entry in a directory needs both write and search permission on it.
  if (::access(directory.c_str(), W_OK | X_OK) != 0) {
    return "the run directory " + directory.string() + " is not writable: " + std::strerror(errno);
  }
  return {};
}

RunLock::~RunLock() { Release(); }

void RunLock::Release() {
  if (fd_ >= 0) ::close(fd_);  // closing the file lets go of its flock
  fd_ = -1;
  held_ = false;
}

RunLock::Outcome RunLock::Acquire(const std::filesystem::path& directory, bool wait,
                                  const std::function<bool()>& stopped,
                                  const std::function<void()>& on_wait, std::string* problem) {
  // `directory` is not compared with the one already locked; call Release before locking another.
  if (held_) return Outcome::kLocked;
  Release();  // a file left open by an earlier attempt
  const std::filesystem::path file = directory / kLockFileName;
  fd_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY, 0600);
  if (fd_ < 0) {
    *problem = "cannot open the lock file " + file.string() + ": " + std::strerror(errno);
    return Outcome::kFailed;
  }
  bool told = false;
  for (;;) {
    // LOCK_NB makes flock return at once, so the loop can ask `stopped` between tries.
    if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
      held_ = true;
      return Outcome::kLocked;
    }
    if (errno != EWOULDBLOCK && errno != EINTR) {
      *problem = "cannot lock " + file.string() + ": " + std::strerror(errno);
      return Outcome::kFailed;
    }
    // Returning here leaves fd_ open with held_ false; the next Acquire, Release or the destructor
    // closes it.
    if (!wait) return Outcome::kBusy;
    if (!told) {
      told = true;
      if (on_wait) on_wait();
    }
    if (stopped && stopped()) return Outcome::kStopped;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

}  // namespace ferrowick::files
