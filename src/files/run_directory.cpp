/*
 * Picks the folder for the program's files and creates it where needed. FromProcess gathers the
 * environment into plain inputs, and ResolveRunDirectory decides from those and the file system,
 * so the choice can be made with other inputs too. A failure to create the folder comes back in
 * the error field beside the path.
 */
#include "files/run_directory.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <utility>
#include <vector>

namespace ferrowick::files {
namespace {

namespace fs = std::filesystem;

// True when this process's user is in group `gid`.
bool InGroup(gid_t gid) {
  // Checked by itself because getgroups need not list the effective group.
  if (gid == ::getegid()) return true;
  const int count = ::getgroups(0, nullptr);
  if (count <= 0) return false;
  std::vector<gid_t> groups(static_cast<std::size_t>(count));
  // A failure gives -1, so the loop below does not run and the answer is false.
  const int got = ::getgroups(count, groups.data());
  for (int i = 0; i < got; ++i) {
    if (groups[static_cast<std::size_t>(i)] == gid) return true;
  }
  return false;
}

// Compares whole path components without following symbolic links: "/opt/../usr/bin" counts as
// under /usr, "/usrlocal" does not.
bool UnderUsr(const fs::path& folder) {
  const fs::path normal = folder.lexically_normal();
  auto it = normal.begin();
  return it != normal.end() && *it == "/" && ++it != normal.end() && *it == "usr";
}

// Creates `folder` and every missing folder above it with mode 0700.
std::error_code MakeFolders(const fs::path& folder) {
  std::error_code error;
  if (fs::is_directory(folder, error)) return {};
  // The recursion ends at a folder that exists, at the root (its own parent) or at the empty
  // parent of a relative path. With only /a present, /a/b/c makes b, then c.
  const fs::path parent = folder.parent_path();
  if (!parent.empty() && parent != folder) {
    if (std::error_code up = MakeFolders(parent)) return up;
  }
  // EEXIST passes because another process may have made the folder since the check above; the test
  // below still rejects a plain file of that name.
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    return {errno, std::generic_category()};
  }
  if (!fs::is_directory(folder, error)) return std::make_error_code(std::errc::not_a_directory);
  return {};
}

RunDirectory Made(fs::path folder) {
  std::error_code error = MakeFolders(folder);
  return {std::move(folder), error};
}

std::string HomeFromUserDatabase() {
  // The entry lies in storage that a later call may overwrite, so the path is returned as a copy.
  if (const passwd* entry = ::getpwuid(::geteuid()); entry != nullptr && entry->pw_dir) {
    return entry->pw_dir;
  }
  return {};
}

}  // namespace

RunDirectoryInputs RunDirectoryInputs::FromProcess(std::optional<fs::path> chosen,
                                                   fs::path executable_folder) {
  RunDirectoryInputs inputs;
  inputs.chosen = std::move(chosen);
  inputs.executable_folder = std::move(executable_folder);
  if (const char* xdg = std::getenv("XDG_DATA_HOME")) inputs.xdg_data_home = xdg;
  // An empty HOME counts as unset.
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
    inputs.home = home;
  } else {
    inputs.home = HomeFromUserDatabase();
  }
  return inputs;
}

bool IsPortableFolder(const fs::path& folder) {
  if (folder.empty() || UnderUsr(folder)) return false;
  if (::access(folder.c_str(), W_OK | X_OK) != 0) return false;
  struct stat info {};
  if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
  // Only the first class that fits decides, as in the kernel's own check. For root, a folder of
  // another user and group with mode 0755 passes access() but is refused here, since others may
  // not write.
  if (info.st_uid == ::geteuid()) return (info.st_mode & S_IWUSR) && (info.st_mode & S_IXUSR);
  if (InGroup(info.st_gid)) return (info.st_mode & S_IWGRP) && (info.st_mode & S_IXGRP);
  return (info.st_mode & S_IWOTH) && (info.st_mode & S_IXOTH);
}

RunDirectory ResolveRunDirectory(const RunDirectoryInputs& inputs) {
  if (inputs.chosen) {
    std::error_code error;
    // A relative path is taken from the current directory; "." and ".." are then removed by text
    // alone.
    fs::path chosen = fs::absolute(*inputs.chosen, error).lexically_normal();
    if (error) return {*inputs.chosen, error};
    return Made(std::move(chosen));
  }
  if (IsPortableFolder(inputs.executable_folder)) return {inputs.executable_folder, {}};
  // The data folder's base: an XDG_DATA_HOME that is not absolute is invalid
  // and ignored.
  fs::path base = inputs.xdg_data_home;
  // With no home known this gives the relative ".local/share", which the next test turns into an
  // error instead of creating it under the current directory.
  if (base.empty() || !base.is_absolute()) base = fs::path(inputs.home) / ".local" / "share";
  if (!base.is_absolute()) {  // no home folder to be found either
    return {base / kDataFolderName, std::make_error_code(std::errc::no_such_file_or_directory)};
  }
  return Made(base / kDataFolderName);
}

}  // namespace ferrowick::files
