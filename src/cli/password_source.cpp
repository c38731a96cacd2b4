#include "cli/password_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string_view>
#include <vector>

#include "text/codecs.h"
#include "text/wipe.h"

namespace ferrowick::cli {

PasswordResult ReadPasswordFile(const std::filesystem::path& file, std::string_view what) {
  const std::string name = file.string();
  const std::string the_file = "the " + std::string(what) + " ";
  // O_NONBLOCK: a FIFO (or a device) opens at once instead of waiting for a
  // writer, and is then refused below as no regular file, unread.
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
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
  if (password.empty()) {
    // Named here: the sources tried after a file would blame the keyring.
    return {std::nullopt,
            the_file + name +
                " has nothing on its first line, which is read as "
                "the " +
                (what == "password file" ? std::string("password") : std::string("key"))};
  }
  return {std::move(password), {}};
}

namespace {

// The variable's value once taken out of the environment, for the run to
// ask for later; set by SealPasswordVariable.
struct TakenVariable {
  bool taken = false;
  std::optional<text::Text> password;
};

TakenVariable& Taken() {
  static TakenVariable taken;
  return taken;
}

std::mutex& TakenMutex() {
  static std::mutex mutex;
  return mutex;
}

// Reads the variable, removes it from the C library's table, and zeroes the
// bytes of every "FERROWICK_PASSWORD=…" string the environment held: the
// initial environment's strings are the block /proc/PID/environ shows, and
// unsetenv alone leaves them in place.
std::optional<text::Text> ReadAndWipeVariable() {
  const std::string_view prefix = kPasswordVariable;
  std::vector<char*> entries;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    const std::string_view text(*entry);
    if (text.size() > prefix.size() && text.starts_with(prefix) && text[prefix.size()] == '=') {
      entries.push_back(*entry);
    }
  }
  std::optional<text::Text> password;
  const char* value = std::getenv(kPasswordVariable);
  if (value != nullptr && *value != '\0') password = text::Utf8ToText(value);
  ::unsetenv(kPasswordVariable);
  // The C library never frees an environment string, so each stays valid to
  // write after unsetenv.
  for (char* entry : entries) ::explicit_bzero(entry, std::strlen(entry));
  return password;
}

}  // namespace

void SealPasswordVariable() {
  std::lock_guard lock(TakenMutex());
  TakenVariable& taken = Taken();
  if (taken.taken) return;
  taken.password = ReadAndWipeVariable();
  taken.taken = true;
}

std::optional<text::Text> TakePasswordVariable() {
  // Kept for the process once taken: --every-task logs in once per task.
  std::lock_guard lock(TakenMutex());
  TakenVariable& taken = Taken();
  if (!taken.taken) {
    taken.password = ReadAndWipeVariable();
    taken.taken = true;
  }
  return taken.password;
}

}  // namespace ferrowick::cli
