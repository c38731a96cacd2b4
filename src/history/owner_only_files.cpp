#include "history/owner_only_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <mutex>
#include <string>

namespace ferrowick::history {
namespace {

constexpr mode_t kOwnerOnly = 0600;

// Closing any descriptor of a file drops every POSIX lock the process holds
// on it, those of this process's SQLite connections included: a connection
// whose locks on the shared-memory file went that way no longer counts as
// open, so another program takes the file for unused, starts it over and
// cuts it short under this process's mapping (a SIGBUS here, or a damaged
// store). So an existing file is reached only through an O_PATH descriptor,
// whose close Linux lets drop no lock, and its mode is changed through the
// descriptor's /proc link (what glibc's fchmodat does for a file it may not
// open); an O_PATH open reads nothing and never blocks, not even on a FIFO.
void TightenExisting(const std::string& path, int flags) {
  const int fd = ::open(path.c_str(), flags | O_PATH | O_CLOEXEC);
  if (fd < 0) return;
  struct stat status {};
  if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && (status.st_mode & 077) != 0) {
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    (void)::chmod(link.c_str(), status.st_mode & 0700);
  }
  ::close(fd);
}

// Held while the files are made and tightened, so that another connection of
// this process opens its store only after a file made here was closed: a
// file that did not exist held no lock, and none is taken until then.
std::mutex tightening;

}  // namespace

void MakeOwnerOnly(const std::filesystem::path& file, bool create) {
  std::lock_guard lock(tightening);
  if (create) {
    const int fd =
        ::open(file.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_NOCTTY | O_CLOEXEC, kOwnerOnly);
    if (fd >= 0) ::close(fd);  // new and empty, and nobody's lock on it yet
  }
  TightenExisting(file.string(), 0);
  // SQLite never follows a link for these; neither does the tightening.
  for (const char* suffix : {"-wal", "-shm"}) TightenExisting(file.string() + suffix, O_NOFOLLOW);
}

}  // namespace ferrowick::history
