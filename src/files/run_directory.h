// The run directory: the one folder that holds every file the program writes
// (the account file, the run-log file, the history store). A portable copy
// unpacked anywhere the user can write keeps its files beside the executable;
// an installed copy, whose folder belongs to the system, keeps them in the
// user's own data folder.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

namespace ferrowick::files {

// Name of the program's folder in the user's data folder.
inline constexpr std::string_view kDataFolderName = "ferrowick";

// What the choice is made from; RunDirectoryInputs::FromProcess() reads the
// process's own environment.
struct RunDirectoryInputs {
  std::optional<std::filesystem::path> chosen{};  // --dir DIR
  std::filesystem::path executable_folder{};
  std::string xdg_data_home{};  // $XDG_DATA_HOME, empty when unset
  std::string home{};           // $HOME, else the account's home from the user database

  static RunDirectoryInputs FromProcess(std::optional<std::filesystem::path> chosen,
                                        std::filesystem::path executable_folder);
};

struct RunDirectory {
  std::filesystem::path path{};  // absolute
  std::error_code error{};       // set when the folder could not be created
};

// True when the program may keep its files in `folder`: the file system lets
// this process write there, the folder's own permission bits grant write to
// this user (root passes every access check, so the bits are what tell a
// folder meant for it), and it is not a system folder under /usr, which only
// the package manager fills.
bool IsPortableFolder(const std::filesystem::path& folder);

// The run directory, in this order:
// 1. `chosen` when given, made absolute; created with mode 0700 when missing.
// 2. The executable's folder when IsPortableFolder holds for it.
// 3. $XDG_DATA_HOME/ferrowick, or ~/.local/share/ferrowick when XDG_DATA_HOME
//    is unset, empty or not absolute; created with mode 0700 (the folders
//    above it as well, when missing). A folder that exists already keeps its
//    mode.
// A folder that cannot be created leaves `error` set; the path is still the
// one chosen, so every later write reports its own failure.
//   ResolveRunDirectory({.executable_folder = "/usr/bin", .home = "/home/a"})
//       .path == "/home/a/.local/share/ferrowick"
RunDirectory ResolveRunDirectory(const RunDirectoryInputs& inputs);

}  // namespace ferrowick::files
