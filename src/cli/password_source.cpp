#include "cli/password_source.h"

#include <mutex>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "text/codecs.h"
#include "text/wipe.h"

namespace ferrowick::cli {

PasswordResult ReadPasswordFile(const std::filesystem::path& file, std::string_view what) {
  const std::string name = file.string();
  const std::string the_file = "the " + std::string(what) + " ";
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    return {std::nullopt, "cannot open " + the_file + name + ": " + std::strerror(errno)};
  }
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(fd);
    return {std::nullopt, the_file + name + " is no regular file"};
  }
  if ((status.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
    ::close(fd);
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(status.st_mode & 07777));
    return {std::nullopt, the_file + name + " has mode " + mode +
                              ", which lets group or others at it; make it readable by its "
                              "owner alone (chmod 600 " + name + ")"};
  }
  std::string bytes;
  char buffer[4096];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  ::explicit_bzero(buffer, sizeof buffer);
  ::close(fd);
  const std::size_t end = bytes.find_first_of("\r\n");
  text::Text password = text::Utf8ToText(std::string_view(bytes).substr(0, end));
  text::WipeAndClear(bytes);
  return {std::move(password), {}};
}

std::optional<text::Text> TakePasswordVariable() {
  // Kept for the process once taken: --every-task logs in once per task.
  static std::optional<text::Text> taken;
  static std::mutex mutex;
  std::lock_guard lock(mutex);
  if (taken) return taken;
  const char* value = std::getenv(kPasswordVariable);
  if (value == nullptr || *value == '\0') return std::nullopt;
  taken = text::Utf8ToText(value);
  ::unsetenv(kPasswordVariable);
  return taken;
}

}  // namespace ferrowick::cli
