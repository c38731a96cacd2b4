// A second connection of the same process, opened while the first holds its
// locks on the shared-memory file, leaves those locks in place: another
// program must go on seeing the first connection, or it would take the file
// for unused and start it over under the first one's mapping.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "history/history_store.h"
#include "history/internal/sqlite_statement.h"
#include "support/temp_dir.h"

namespace ferrowick::history {
namespace {

using testing::TempDir;

// Whether another process sees a lock on the shared-memory file's byte that
// every open connection holds shared (SQLite's "DMS" byte, 128).
bool AnotherProcessSeesTheConnectionsLock(const std::filesystem::path& shm) {
  const pid_t child = ::fork();
  if (child == 0) {
    const int fd = ::open(shm.c_str(), O_RDWR | O_CLOEXEC);
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = 128;
    probe.l_len = 1;
    const bool locked = fd >= 0 && ::fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
    ::_exit(locked ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(StoreLocks, ASecondConnectionOfTheProcessKeepsTheFirstOnesLocks) {
  TempDir dir;
  HistoryStore first(dir.path());
  ASSERT_TRUE(first.LastScrapeRun() == std::nullopt);  // a read: the shared-memory file is in use
  const std::filesystem::path shm = dir.path() / (std::string(kHistoryFileName) + "-shm");
  ASSERT_TRUE(AnotherProcessSeesTheConnectionsLock(shm));
  {
    HistoryStore second(dir.path());
    internal::Connection third(dir.path() / kHistoryFileName, false);
  }
  EXPECT_TRUE(AnotherProcessSeesTheConnectionsLock(shm));
  EXPECT_TRUE(MergeLog(dir.path()));
  EXPECT_TRUE(AnotherProcessSeesTheConnectionsLock(shm));
}

}  // namespace
}  // namespace ferrowick::history
