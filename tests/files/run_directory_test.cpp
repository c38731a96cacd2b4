// Choosing the run directory on the real file system, in a temporary folder.
#include "files/run_directory.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "support/temp_dir.h"

namespace ferrowick::files {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

// The 07777 mask keeps the permission, setuid, setgid and sticky bits and drops the file type, so
// a result can be compared with 0700u exactly. When stat fails the expectation records it and the
// zeroed struct yields mode 0.
mode_t ModeOf(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

// The explicit chmod gives the last folder exactly `mode`, which the umask could otherwise narrow
// at creation. Parents created on the way keep their default mode.
fs::path MakeFolder(const fs::path& folder, mode_t mode) {
  fs::create_directories(folder);
  ::chmod(folder.c_str(), mode);
  return folder;
}

TEST(RunDirectory, WritableExecutableFolderKeepsEveryFileBesideIt) {
  TempDir dir;
  const fs::path bin = MakeFolder(dir.path() / "portable", 0755);
  const RunDirectory run = ResolveRunDirectory(
      {.executable_folder = bin, .xdg_data_home = (dir.path() / "data").string()});
  EXPECT_FALSE(run.error);
  EXPECT_EQ(run.path, bin);
  EXPECT_FALSE(fs::exists(dir.path() / "data")) << "nothing is made in the data folder";
}

// An executable folder the program may not use: the data folder is chosen
// and created with mode 0700, whatever folders it needs above it too.
TEST(RunDirectory, FolderNotForTheProgramFallsBackToTheDataFolder) {
  struct Case {
    const char* name;
    fs::path executable_folder;  // relative to the temp folder unless absolute
    std::string xdg;             // "" unset; "@" stands for the temp folder
    fs::path expected;           // relative to the temp folder
  };
  const Case cases[] = {
      {"read-only folder, XDG_DATA_HOME set", "ro-bin", "@/xdg", "xdg/ferrowick"},
      {"read-only folder, no XDG_DATA_HOME", "ro-bin", "", "home/.local/share/ferrowick"},
      {"relative XDG_DATA_HOME is ignored", "ro-bin", "rel/data", "home/.local/share/ferrowick"},
      {"system folder under /usr", "/usr/bin", "@/xdg", "xdg/ferrowick"},
      {"no executable folder", "", "@/xdg", "xdg/ferrowick"},
  };
  // Each case gets its own temp folder, so no data folder is left over from an earlier case and
  // the 0700 check below sees a newly created one.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    MakeFolder(dir.path() / "home", 0755);
    const fs::path ro = MakeFolder(dir.path() / "ro-bin", 0555);
    // An empty path has to stay empty: joined to the temp folder it would name that writable
    // folder itself, and the case without an executable folder would test something else.
    fs::path exe = c.executable_folder.empty()       ? fs::path()
                   : c.executable_folder.is_absolute() ? c.executable_folder
                                                       : dir.path() / c.executable_folder;
    std::string xdg = c.xdg;
    // With the temp folder at /tmp/t, "@/xdg" becomes "/tmp/t/xdg", while "rel/data" passes
    // through still relative.
    if (!xdg.empty() && xdg.front() == '@') xdg = dir.path().string() + xdg.substr(1);
    const RunDirectory run = ResolveRunDirectory({.executable_folder = exe,
                                                  .xdg_data_home = xdg,
                                                  .home = (dir.path() / "home").string()});
    EXPECT_FALSE(run.error) << run.error.message();
    EXPECT_EQ(run.path, dir.path() / c.expected);
    EXPECT_TRUE(fs::is_directory(run.path));
    EXPECT_EQ(ModeOf(run.path), 0700u);
    EXPECT_TRUE(fs::is_empty(ro)) << "nothing is written beside the executable";
    ::chmod(ro.c_str(), 0755);  // so the temp folder can be removed
  }
}

// The executable folder is writable and a data folder is given, so both other choices are open and
// only precedence can make `chosen` win. Neither "a" nor "b" exists beforehand.
TEST(RunDirectory, ChosenFolderWinsAndIsCreatedOwnerOnly) {
  TempDir dir;
  const fs::path bin = MakeFolder(dir.path() / "bin", 0755);
  const fs::path chosen = dir.path() / "a" / "b";
  const RunDirectory run = ResolveRunDirectory(
      {.chosen = chosen, .executable_folder = bin, .xdg_data_home = (dir.path() / "x").string()});
  EXPECT_FALSE(run.error);
  EXPECT_EQ(run.path, chosen);
  EXPECT_EQ(ModeOf(chosen), 0700u);
  EXPECT_FALSE(fs::exists(dir.path() / "x"));
}

// Paths compare element by element, so the expected value also requires the "." to be gone. The
// working directory belongs to the whole process and is restored before the checks, which
// therefore use absolute paths.
TEST(RunDirectory, RelativeChosenFolderIsMadeAbsolute) {
  TempDir dir;
  const fs::path before = fs::current_path();
  fs::current_path(dir.path());
  const RunDirectory run = ResolveRunDirectory({.chosen = fs::path("files/./here")});
  fs::current_path(before);
  EXPECT_FALSE(run.error);
  EXPECT_EQ(run.path, dir.path() / "files" / "here");
  EXPECT_TRUE(fs::is_directory(run.path));
}

// Mode 0750 differs from the 0700 of a newly made folder, so tightening an existing one would show
// up here.
TEST(RunDirectory, ExistingDataFolderKeepsItsMode) {
  TempDir dir;
  const fs::path folder = MakeFolder(dir.path() / "xdg" / "ferrowick", 0750);
  const RunDirectory run = ResolveRunDirectory({.xdg_data_home = (dir.path() / "xdg").string()});
  EXPECT_FALSE(run.error);
  EXPECT_EQ(run.path, folder);
  EXPECT_EQ(ModeOf(folder), 0750u);
}

// A regular file stands where the parent folder should be, so creation must fail. The result still
// carries the path that was tried along with the error.
TEST(RunDirectory, FolderThatCannotBeCreatedReportsWhy) {
  TempDir dir;
  std::ofstream(dir.path() / "plain-file") << "x";
  const RunDirectory run =
      ResolveRunDirectory({.xdg_data_home = (dir.path() / "plain-file").string()});
  EXPECT_TRUE(run.error);
  EXPECT_EQ(run.path, dir.path() / "plain-file" / "ferrowick");
}

}  // namespace
}  // namespace ferrowick::files
