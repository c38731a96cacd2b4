/*
 * Checks reading and writing of one key in an INI-style file through ReadProfileString and
 * WriteProfileString, on real files in a temporary folder. Most tests put exact bytes on disk,
 * call one of the two functions and compare the returned string or the whole file. The failure
 * tests use a folder in the file's place, an absent parent folder or a size limit, and also look
 * for extra entries left in the folder.
 */
#include "account/profile_file.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/file_size_limit.h"

namespace ferrowick::account {
namespace {

namespace fs = std::filesystem;

// file_ is just a path after SetUp: the file exists once Put or a write has made it, which
// MissingFileReadsEmpty relies on.
class ProfileFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the six X in place, so the pattern has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/ferrowick-profile-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    file_ = dir_ / "user.ini";
  }
  void TearDown() override { fs::remove_all(dir_); }

  // The temporary stream closes at the end of the statement, so the bytes are on file before the
  // next call. Binary mode keeps CR LF and LF as given.
  void Put(const std::string& bytes) { std::ofstream(file_, std::ios::binary) << bytes; }
  std::string Get() {
    std::ifstream in(file_, std::ios::binary);
    // The empty braces make the end-of-stream iterator. A file that cannot be opened yields an
    // empty string.
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  fs::path dir_;
  fs::path file_;
};

TEST_F(ProfileFile, ReadsValuesAsProfileStringsDo) {
  struct Case {
    const char* name;
    std::string file, section, key, want;
  };
  const std::string zhang = "\xD5\xCB\xBA\xC5";  // 账号 in GBK
  const std::string mi = "\xC3\xDC\xC2\xEB";     // 密码 in GBK
  // In the trail-byte rows, \x81 and the sign after it form one two-byte character. So "[\x81]x]"
  // ends at its second bracket, and "\x81==v" splits at its second equals sign.
  for (const Case& c : std::initializer_list<Case>{
           {"CR LF file", "[" + zhang + "]\r\n" + mi + "=a----====b\r\n", zhang, mi, "a----====b"},
           {"LF file, no final break", "[" + zhang + "]\n" + mi + "=v", zhang, mi, "v"},
           {"blanks around names and value", " [ S ] \r\n\t k \t=  v w \r\n", "S", "k", "v w"},
           {"ASCII case ignored", "[Section]\r\nKey=1\r\n", "SECTION", "kEY", "1"},
           {"enclosing quotes dropped", "[s]\r\nk=\"a b\"\r\n", "s", "k", "a b"},
           {"single quotes dropped", "[s]\r\nk='x'\r\n", "s", "k", "x"},
           {"unmatched quote kept", "[s]\r\nk=\"x\r\n", "s", "k", "\"x"},
           {"first equals sign splits", "[s]\r\nk=a=b\r\n", "s", "k", "a=b"},
           {"key in another section", "[t]\r\nk=1\r\n[s]\r\nj=2\r\n", "s", "k", ""},
           {"first of repeated keys", "[s]\r\nk=1\r\nk=2\r\n", "s", "k", "1"},
           {"missing section", "[t]\r\nk=1\r\n", "s", "k", ""},
           {"trail byte ] inside a section name", "[\x81]x]\r\nk=1\r\n", "\x81]x", "k", "1"},
           {"trail byte = inside a key is not a split", "[s]\r\n\x81==v\r\n", "s", "\x81=", "v"},
       }) {
    SCOPED_TRACE(c.name);
    Put(c.file);
    // A missing section or key gives "", so a caller cannot tell it from an empty value by the
    // result.
    EXPECT_EQ(ReadProfileString(file_, c.section, c.key, 10240), c.want);
  }
}

// The size argument counts the terminator, so at most size - 1 bytes come back: 10239 of the 20000
// for 10240, and 3 for 4. A longer value is cut, not refused.
TEST_F(ProfileFile, BufferKeepsOneByteForItsTerminator) {
  Put("[s]\r\nk=" + std::string(20000, 'x') + "\r\n");
  EXPECT_EQ(ReadProfileString(file_, "s", "k", 10240).size(), 10239u);
  EXPECT_EQ(ReadProfileString(file_, "s", "k", 4), "xxx");
}

TEST_F(ProfileFile, MissingFileReadsEmpty) {
  EXPECT_EQ(ReadProfileString(file_, "s", "k", 10240), "");
}

TEST_F(ProfileFile, WritesKeepEveryOtherLine) {
  struct Case {
    const char* name;
    std::string before, want;
  };
  // The replaced line is rebuilt without its blanks, " k = old " becoming "k=new", while the
  // neighbour " a=1" keeps its own. An added key goes before the blank line that ends a section.
  // New lines take the file's break style, with CR LF for a new file.
  for (const Case& c : std::initializer_list<Case>{
           {"new file", "", "[s]\r\nk=new\r\n"},
           {"replaces the key's line only",
            "; note\r\n[t]\r\nk=keep\r\n[s]\r\n a=1\r\n k = old \r\nb=2\r\n",
            "; note\r\n[t]\r\nk=keep\r\n[s]\r\n a=1\r\nk=new\r\nb=2\r\n"},
           {"adds the key after the section's last entry", "[s]\r\na=1\r\n\r\n[t]\r\nx=y\r\n",
            "[s]\r\na=1\r\nk=new\r\n\r\n[t]\r\nx=y\r\n"},
           {"adds the key to an empty section", "[s]\r\n[t]\r\n", "[s]\r\nk=new\r\n[t]\r\n"},
           {"adds the section at the end", "[t]\r\nx=y", "[t]\r\nx=y\r\n[s]\r\nk=new\r\n"},
           {"keeps LF line breaks", "[t]\nx=y\n", "[t]\nx=y\n[s]\nk=new\n"},
           {"last line without break", "[s]\r\na=1", "[s]\r\na=1\r\nk=new\r\n"},
       }) {
    SCOPED_TRACE(c.name);
    // Without this, a case would start from the previous one's result; "new file" needs the path
    // to be absent.
    fs::remove(file_);
    if (!c.before.empty()) Put(c.before);
    ASSERT_TRUE(WriteProfileString(file_, "s", "k", "new"));
    EXPECT_EQ(Get(), c.want);
    EXPECT_EQ(ReadProfileString(file_, "s", "k", 10240), "new");
  }
}

TEST_F(ProfileFile, LineBreaksInAValueCannotAddEntries) {
  ASSERT_TRUE(WriteProfileString(file_, "s", "k", "a\r\n[t]\r\nx=1"));
  // CR and LF are dropped and the rest is kept. Had they been written, "[t]" would start a section
  // and x would be readable there.
  EXPECT_EQ(Get(), "[s]\r\nk=a[t]x=1\r\n");
  EXPECT_EQ(ReadProfileString(file_, "t", "x", 10240), "");
}

TEST_F(ProfileFile, UnwritableFileFailsAndKeepsNothingHalfWritten) {
  fs::create_directory(file_);  // a folder where the file should be
  EXPECT_FALSE(WriteProfileString(file_, "s", "k", "v"));
  EXPECT_FALSE(WriteProfileString(dir_ / "absent" / "user.ini", "s", "k", "v"));
  // The one entry is the folder created above; a leftover temporary file would make it two.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(ProfileFile, WrittenFileIsTheOwnersAlone) {
  ASSERT_TRUE(WriteProfileString(file_, "s", "k", "v"));
  struct stat info {};
  ASSERT_EQ(::stat(file_.c_str(), &info), 0);
  // The mask drops the file type bits from st_mode and keeps the permission, set-id and sticky
  // bits.
  EXPECT_EQ(info.st_mode & 07777, 0600u);
}

TEST_F(ProfileFile, FullDiskKeepsThePreviousFileWhole) {
  const std::string previous = "[s]\r\nk=old\r\nother=1\r\n";
  Put(previous);
  // The limit equals the old file's 21 bytes, so content with a 500-byte value cannot fit. The
  // lambda returns true when the write reports failure.
  EXPECT_TRUE(testing::RunWithFileSizeLimit(
      previous.size(), [&] { return !WriteProfileString(file_, "s", "k", std::string(500, 'n')); }));
  // This holds only if the old file is not truncated before the new content is completely written.
  EXPECT_EQ(Get(), previous);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace ferrowick::account
