/*
 * Creates a fresh directory under the system's temporary folder and removes it with everything
 * inside when the object is destroyed.
 */
#include "support/temp_dir.h"

#include <cstdlib>
#include <system_error>

namespace ferrowick::testing {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "ferrowick-XXXXXX").string();
  // mkdtemp replaces the X's in place, so pattern holds the real name afterwards.
  if (::mkdtemp(pattern.data()) == nullptr) std::abort();
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace ferrowick::testing
