#include "history/owner_only_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace ferrowick::history {
namespace {

constexpr mode_t kOwnerOnly = 0600;

// Opens `path` without reading or writing it (O_NONBLOCK: a FIFO put in its
// place never blocks the open) and takes group and other permissions from a
// regular file.
void Tighten(const std::string& path, int flags) {
  const int fd =
      ::open(path.c_str(), flags | O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, kOwnerOnly);
  if (fd < 0) return;
  struct stat status {};
  if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && (status.st_mode & 077) != 0) {
    (void)::fchmod(fd, status.st_mode & 0700);
  }
  ::close(fd);
}

}  // namespace

void MakeOwnerOnly(const std::filesystem::path& file, bool create) {
  Tighten(file.string(), create ? O_CREAT : 0);
  // SQLite never follows a link for these; neither does the tightening.
  for (const char* suffix : {"-wal", "-shm"}) Tighten(file.string() + suffix, O_NOFOLLOW);
}

}  // namespace ferrowick::history
