// Whole-file replacement on the real file system, in a temporary folder.
#include "files/whole_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/file_size_limit.h"
#include "support/read_file.h"
#include "support/temp_dir.h"

namespace ferrowick::files {
namespace {

using testing::ReadFile;
using testing::RunWithFileSizeLimit;
using testing::TempDir;

// The names in `folder`, sorted.
std::vector<std::string> Names(const std::filesystem::path& folder) {
  // Directory order is unspecified, hence the sort. Dot files are listed too, so a leftover
  // temporary file shows up under whatever name it has.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

mode_t ModeOf(const std::filesystem::path& file) {
  struct stat info {};
  EXPECT_EQ(::stat(file.c_str(), &info), 0);
  return info.st_mode & 07777;
}

// The cases share one file and their order matters: each later one replaces what the previous one
// left, so "x" after six bytes would expose a tail that was not cut off.
TEST(ReplaceWholeFile, CreatesAndReplacesWithModeOwnerOnly) {
  TempDir dir;
  const auto file = dir.path() / "运行日志.txt";
  struct Case {
    std::string name, content;
  };
  // The explicit length 6 keeps the NUL and the "c" after it, which a plain literal would lose.
  // The last case is 1 MiB of the byte 0xB0, which is not valid UTF-8, so content has to be
  // written as raw bytes.
  for (const Case& c : std::initializer_list<Case>{
           {"created", std::string("a\r\nb\0c", 6)},
           {"replaced by a shorter one", "x"},
           {"replaced by an empty one", ""},
           {"replaced by a long one", std::string(1 << 20, '\xB0')},
       }) {
    SCOPED_TRACE(c.name);
    // An error_code converts to true when it holds an error, so EXPECT_FALSE means success
    // throughout these tests.
    EXPECT_FALSE(ReplaceWholeFile(file, c.content));
    EXPECT_EQ(ReadFile(file), c.content);
    EXPECT_EQ(ModeOf(file), 0600u);
    EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"运行日志.txt"});
  }
}

// The chmod fixes the starting mode at 0644 whatever the umask, so 0600 afterwards can only come
// from the replacement.
TEST(ReplaceWholeFile, AnOpenFileOfWiderModeBecomesOwnerOnly) {
  TempDir dir;
  const auto file = dir.path() / "user.ini";
  std::ofstream(file) << "old";
  ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
  EXPECT_FALSE(ReplaceWholeFile(file, "new"));
  EXPECT_EQ(ReadFile(file), "new");
  EXPECT_EQ(ModeOf(file), 0600u);
}

TEST(ReplaceWholeFile, FailuresLeaveThePreviousFileAndNoTemporaryFile) {
  TempDir dir;
  // These 22 bytes fit under the 100-byte limit used below and the 4096 new ones do not, so only
  // the replacement can hit it.
  const std::string previous = "[12:00:00] 前一次\r\n";
  const auto file = dir.path() / "运行日志.txt";
  std::ofstream(file, std::ios::binary) << previous;

  // A disk that fills up after 100 bytes.
  const std::string big(4096, 'n');
  EXPECT_TRUE(RunWithFileSizeLimit(100, [&] {
    const std::error_code error = ReplaceWholeFile(file, big);
    return error == std::errc::file_too_large;
  }));
  EXPECT_EQ(ReadFile(file), previous);
  EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"运行日志.txt"});

  // The name is taken by a folder.
  const auto folder = dir.path() / "a-folder";
  // A file cannot take the place of a folder, so the call must report an error and leave the entry
  // inside untouched.
  std::filesystem::create_directory(folder);
  std::ofstream(folder / "inside") << "kept";
  EXPECT_TRUE(ReplaceWholeFile(folder, "new"));
  EXPECT_EQ(ReadFile(folder / "inside"), "kept");

  // The folder does not exist.
  EXPECT_EQ(ReplaceWholeFile(dir.path() / "missing" / "f", "new"),
            std::errc::no_such_file_or_directory);
  // Neither a temporary file nor a newly made "missing" folder may remain after the three
  // failures.
  EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"a-folder", "运行日志.txt"}));
}

TEST(ReplaceWholeFile, TwoWritersLeaveOneWholeFile) {
  TempDir dir;
  const auto file = dir.path() / "运行日志.txt";
  const std::string a(256 * 1024, 'a'), b(256 * 1024, 'b');
  std::thread first([&] {
    for (int i = 0; i < 20; ++i) EXPECT_FALSE(ReplaceWholeFile(file, a));
  });
  std::thread second([&] {
    for (int i = 0; i < 20; ++i) EXPECT_FALSE(ReplaceWholeFile(file, b));
  });
  // A reader meanwhile sees one of the two whole, never a mix or a part.
  for (int i = 0; i < 50; ++i) {
    // Once there the file never goes away (a rename replaces it whole), so
    // it is looked for before it is read: a read of a missing file gives
    // nothing, and a look after it could find it written meanwhile.
    if (!std::filesystem::exists(file)) continue;  // not yet written
    const std::string seen = ReadFile(file);
    EXPECT_TRUE(seen == a || seen == b) << seen.size();
  }
  first.join();
  second.join();
  const std::string last = ReadFile(file);
  EXPECT_TRUE(last == a || last == b);
  EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"运行日志.txt"});
}

// Reading whole: a file's bytes as they are; a folder and a FIFO give
// nothing, and the FIFO, which no one writes, is never opened (an open would
// wait for a writer for ever).
TEST(ReadWholeFile, GivesARegularFilesBytesAndNothingForAFolderOrAFifo) {
  TempDir dir;
  const std::string bytes("a\r\n\0\xA8\xA6", 6);
  std::ofstream(dir.path() / "file", std::ios::binary) << bytes;
  EXPECT_EQ(ReadWholeFile(dir.path() / "file"), bytes);
  std::ofstream(dir.path() / "empty", std::ios::binary).flush();
  EXPECT_EQ(ReadWholeFile(dir.path() / "empty"), "");
  EXPECT_EQ(ReadWholeFile(dir.path()), std::nullopt);
  EXPECT_EQ(ReadWholeFile(dir.path() / "missing"), std::nullopt);
  const std::filesystem::path fifo = dir.path() / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(ReadWholeFile(fifo), std::nullopt);
}

}  // namespace
}  // namespace ferrowick::files
