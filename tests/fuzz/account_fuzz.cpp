// LoadAccount on a random "user.ini" in a temporary run folder: the file's
// bytes may be anything (no section, broken lines, a value longer than the
// read buffer, invalid GB18030); loading must fill the three fields without
// crashing, and the account and site never exceed the file.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "account/account_file.h"
#include "support/memory_window.h"
#include "ui/defaults.h"

using namespace ferrowick;

namespace {

// One run folder for the whole fuzzing session, removed at exit.
const std::filesystem::path& RunFolder() {
  static const std::filesystem::path folder = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "account-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    return std::filesystem::path(pattern);
  }();
  static const bool cleanup = [] {
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(RunFolder(), ignored);
    });
    return true;
  }();
  (void)cleanup;
  return folder;
}

}  // namespace

// The fuzzer never talks to the desktop's keyring: the session bus points at
// nothing, so the saved-password lookup finds no service at once.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/ferrowick-fuzz-bus", 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::filesystem::path& folder = RunFolder();
  {
    std::ofstream file(folder / "user.ini", std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  ferrowick::testing::MemoryWindow window;
  account::LoadAccount(window, folder);
  const size_t limit = size * 4 + 16;  // GB18030 -> Text never grows past this
  if (window.FieldText(ui::kFieldAccount).size() > limit ||
      window.FieldText(ui::kFieldSite).size() > limit) {
    __builtin_trap();
  }
  return 0;
}
