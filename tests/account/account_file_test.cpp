/*
 * Checks how the account, site and password survive a save and a load. The account and site go
 * into one packed value in user.ini whose password slot is left empty, and the password goes to
 * the Secret Service. Tests work in a temporary directory of their own, save from one MemoryWindow
 * and read back through a fresh one. Those that need a stored password are skipped outside the
 * keyring session. The behaviour without a working service is tested in a child process running
 * this same program, which does its work in a static initializer, before main.
 */
#include "account/account_file.h"

#include <gtest/gtest.h>
#include <libsecret/secret.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "account/saved_password.h"
#include "support/memory_window.h"
#include "support/read_file.h"
#include "text/codecs.h"

// POSIX leaves this declaration to the program; RunChild copies the environment from it.
extern char** environ;

namespace ferrowick::account {
namespace {

namespace fs = std::filesystem;
using text::Utf8ToText;

using ferrowick::testing::ReadFile;

// The child of NoSecretService: saves and loads once in the run directory it
// is given, with whatever session bus its environment names, writes what it
// loaded to "child-result" and exits before any test runs.
[[maybe_unused]] const bool kRanAsChild = [] {
  // In an ordinary run the variable is unset and nothing happens here. This initializer must stay
  // above kDesktopKeyringLeftAlone: initializers in one source file run in order, and the later
  // one could replace the bus address the child was given.
  const char* dir = getenv("FERROWICK_ACCOUNT_CHILD_DIR");
  if (dir == nullptr) return false;
  testing::MemoryWindow window;
  window.SetFieldText(ui::kFieldAccount, "child");
  window.SetFieldText(ui::kFieldPassword, "child-password");
  window.SetFieldText(ui::kFieldSite, "http://127.0.0.1/child");
  SaveAccount(window, dir);
  // A second window, so that the texts written below can only come from the load and not from what
  // was typed above.
  testing::MemoryWindow loaded;
  LoadAccount(loaded, dir);
  // The stream is a temporary, closed at the end of this statement; that matters because _exit
  // flushes no streams. The logs come last, so any logged line makes the result differ from what
  // the parent expects.
  std::ofstream(fs::path(dir) / "child-result", std::ios::binary)
      << loaded.FieldText(ui::kFieldAccount) << "\n"
      << loaded.FieldText(ui::kFieldPassword) << "\n"
      << loaded.FieldText(ui::kFieldSite) << "\n"
      << window.LogText() << loaded.LogText();
  _exit(0);
}();

// scripts/with-keyring.sh runs the tests with a private, unlocked keyring.
bool HaveKeyring() { return getenv("FERROWICK_IN_KEYRING_SESSION") != nullptr; }

// Outside that private session the tests get no session bus at all, so a run
// on a desktop can never overwrite the password its user has saved.
[[maybe_unused]] const bool kDesktopKeyringLeftAlone = [] {
  // Runs during static initialization, before any test can reach the bus. The final 1 makes setenv
  // replace an address the desktop has already set.
  if (!HaveKeyring())
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/ferrowick-tests", 1);
  return true;
}();
// A macro and not a function, because GTEST_SKIP returns from the function it stands in and so has
// to be expanded in the test body itself.
#define REQUIRE_KEYRING()                                \
  if (!HaveKeyring())                                    \
  GTEST_SKIP() << "needs the Secret Service: run under " \
                  "scripts/with-keyring.sh"

// Items of the program's saved password, counted straight from the service.
int SavedItemCount() {
  // The list of attributes ends at the null name. With SECRET_SCHEMA_NONE the schema's name must
  // match as well as the attribute.
  static const SecretSchema schema = {
      "org.ferrowick.SavedPassword",
      SECRET_SCHEMA_NONE,
      {{"program", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
      0,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr};
  // SECRET_SEARCH_ALL asks for every match and not just the first, so a leftover duplicate shows
  // as 2. A failed search gives a null list, which counts as 0.
  GList* items = secret_password_search_sync(&schema, SECRET_SEARCH_ALL, nullptr, nullptr,
                                             "program", "ferrowick", nullptr);
  const int count = static_cast<int>(g_list_length(items));
  // The caller owns both the list and a reference to each item in it.
  g_list_free_full(items, g_object_unref);
  return count;
}

// Gives each test an empty directory and removes it afterwards, together with helpers that fill a
// window, write user.ini by hand and load it back.
class AccountFile : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/ferrowick-account-XXXXXX";
    // mkdtemp writes the chosen name over the X's, so the pattern has to be a writable array. A
    // fatal failure here keeps the test body from running.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }

  void Fill(testing::MemoryWindow& w, const std::string& account, const std::string& password,
            const std::string& site) {
    w.SetFieldText(ui::kFieldAccount, account);
    w.SetFieldText(ui::kFieldPassword, password);
    w.SetFieldText(ui::kFieldSite, site);
  }
  // The three fields after LoadAccount into a fresh window.
  std::vector<std::string> Loaded() {
    testing::MemoryWindow w;
    LoadAccount(w, dir_);
    // Every load through this helper must also be silent, with no log line and no message box.
    // These are EXPECT checks because ASSERT cannot be used in a function that returns a value.
    EXPECT_EQ(w.LogText(), "");
    EXPECT_TRUE(w.Messages().empty());
    return {w.FieldText(ui::kFieldAccount), w.FieldText(ui::kFieldPassword),
            w.FieldText(ui::kFieldSite)};
  }
  void PutValue(const std::string& value) {
    // Replaces the whole file with one section and one key. Binary mode keeps the line ends
    // exactly as written.
    std::ofstream(dir_ / "user.ini", std::ios::binary) << section_ << "\r\n"
                                                       << key_ << "=" << value << "\r\n";
  }

  fs::path dir_;
  // The section and key names are converted to Text because the tests compare the file byte by
  // byte.
  const std::string section_ = "[" + Utf8ToText("账号") + "]";
  const std::string key_ = Utf8ToText("密码");
};

TEST_F(AccountFile, SaveWritesThePackedValueWithNoTraceOfThePassword) {
  testing::MemoryWindow w;
  const std::string password = Utf8ToText("s3cret-口令");
  Fill(w, "admin", password, "http://127.0.0.1:8080/blog");
  SaveAccount(w, dir_);
  // The value is the account, "----", the empty password slot, "====" and the site.
  EXPECT_EQ(ReadFile(dir_ / "user.ini"),
            section_ + "\r\n" + key_ + "=admin----====http://127.0.0.1:8080/blog\r\n");
  // The whole directory is searched, so a temporary or backup copy left beside user.ini would be
  // found too. Only the ASCII part of the password is looked for, as its bytes are the same in
  // UTF-8 and in Text.
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(dir_)) {
    SCOPED_TRACE(entry.path());
    EXPECT_EQ(ReadFile(entry.path()).find("s3cret"), std::string::npos);
  }
  // This also holds without a keyring, where the password cannot be stored: the save does not log
  // that.
  EXPECT_EQ(w.LogText(), "");
}

TEST_F(AccountFile, LoadCutsTheValueAtItsSeparators) {
  if (HaveKeyring()) {
    // A password left by another test would otherwise fill the slots expected to be empty.
    ASSERT_TRUE(StoreSavedPassword(""));  // nothing saved
  }
  struct Case {
    std::string value, account, password, site;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"admin----====http://a/", "admin", "", "http://a/"},
           {"admin----oldpw====http://a/", "admin", "oldpw", "http://a/"},  // older layout
           {"ad----min----====site", "ad", "min----", "site"},  // account holding "----"
           {"admin----====http://a/====b", "admin", "", "b"},   // site holding "===="
           {"====http://a/", "", "", "http://a/"},              // no "----"
           {"admin----pw", "admin", "", ""},                    // no "===="
           {"no separators", "", "", ""},
           {"", "", "", ""},
       }) {
    SCOPED_TRACE(c.value);
    PutValue(c.value);
    EXPECT_EQ(Loaded(), (std::vector<std::string>{c.account, c.password, c.site}));
  }
}

TEST_F(AccountFile, GbkTextsArriveAsWritten) {
  testing::MemoryWindow w;
  const std::string account = Utf8ToText("管理员");
  const std::string site = Utf8ToText("http://例子.cn/博客");
  Fill(w, account, "", site);
  SaveAccount(w, dir_);
  // The file holds the account and site in their Text bytes, without conversion.
  EXPECT_EQ(ReadFile(dir_ / "user.ini"),
            section_ + "\r\n" + key_ + "=" + account + "----====" + site + "\r\n");
  EXPECT_EQ(Loaded()[0], account);
  EXPECT_EQ(Loaded()[2], site);
}

TEST_F(AccountFile, SaveKeepsOtherSectionsAndKeys) {
  // Only the value of the one key may change. The sections around it, the other key in its
  // section, their order and the line ends must come back byte for byte.
  const std::string other = "[Window]\r\nx=10\r\n" + section_ + "\r\nnote=keep me\r\n" + key_ +
                            "=old----oldpw====old\r\n[Tail]\r\ny=2\r\n";
  std::ofstream(dir_ / "user.ini", std::ios::binary) << other;
  testing::MemoryWindow w;
  Fill(w, "new", "", "http://new/");
  SaveAccount(w, dir_);
  EXPECT_EQ(ReadFile(dir_ / "user.ini"), "[Window]\r\nx=10\r\n" + section_ +
                                             "\r\nnote=keep me\r\n" + key_ +
                                             "=new----====http://new/\r\n[Tail]\r\ny=2\r\n");
}

TEST_F(AccountFile, MissingFileGivesThreeEmptyFieldsEvenWithASavedPassword) {
  if (HaveKeyring()) {
    ASSERT_TRUE(StoreSavedPassword("saved"));
  }
  testing::MemoryWindow w;
  // The window carries the same password as the service, since saving an empty one would remove
  // the stored item and leave the test with nothing to prove.
  Fill(w, "admin", "saved", "http://a/");
  SaveAccount(w, dir_);
  fs::remove(dir_ / "user.ini");
  EXPECT_EQ(Loaded(), (std::vector<std::string>{"", "", ""}));
  // Opening the file anew truncates it, so the section and then the key is missing in turn. The
  // password must stay empty in both cases, although the service may hold one.
  std::ofstream(dir_ / "user.ini", std::ios::binary) << "[Other]\r\n" << key_ << "=a----b====c\r\n";
  EXPECT_EQ(Loaded(), (std::vector<std::string>{"", "", ""}));  // no such section
  std::ofstream(dir_ / "user.ini", std::ios::binary) << section_ << "\r\nother=a----b====c\r\n";
  EXPECT_EQ(Loaded(), (std::vector<std::string>{"", "", ""}));  // no such key
}

// A file that cannot be written is said in the log, with the file and the
// reason, and nothing else changes.
TEST_F(AccountFile, UnwritableFileIsReportedInTheLog) {
  // A directory of that name makes opening the file for writing fail; the second case fails
  // because the parent directory does not exist.
  fs::create_directory(dir_ / "user.ini");
  struct Case {
    fs::path dir;
    std::string reason;
  };
  for (const Case& c : {Case{dir_, "Is a directory"}, Case{dir_ / "absent", "No such file"}}) {
    SCOPED_TRACE(c.dir.string());
    testing::MemoryWindow w;
    Fill(w, "admin", "", "http://a/");
    SaveAccount(w, c.dir);
    const std::string log = text::TextToUtf8(w.LogText());
    EXPECT_NE(log.find("] 账号保存失败：" + (c.dir / "user.ini").string() + ": " + c.reason),
              std::string::npos)
        << log;
    // Exactly one line end means that the failure is reported once and on a single line.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    EXPECT_TRUE(w.Messages().empty());
  }
  // The directory is still in the file's place, so this also shows that a load which cannot read
  // the file gives empty fields and, through Loaded, logs nothing.
  EXPECT_EQ(Loaded(), (std::vector<std::string>{"", "", ""}));
}

TEST_F(AccountFile, ValueIsReadThroughA10240ByteBuffer) {
  PutValue("a----====" + std::string(20000, 's'));
  // A closing NUL leaves 10239 of the 10240 bytes for the value. "a----====" takes 9 of them, so
  // 10230 of the 20000 site bytes arrive.
  EXPECT_EQ(Loaded()[2], std::string(10239 - 9, 's'));
}

TEST_F(AccountFile, PasswordGoesToTheSecretServiceAndComesBack) {
  REQUIRE_KEYRING();
  testing::MemoryWindow w;
  Fill(w, "admin", Utf8ToText("first"), "http://a/");
  SaveAccount(w, dir_);
  const std::string password = Utf8ToText("pw 口令 ✓");
  w.SetFieldText(ui::kFieldPassword, password);
  SaveAccount(w, dir_);  // replaces the one saved before
  // Two saves with different passwords must leave one item, so the second replaced the first
  // instead of adding to it.
  EXPECT_EQ(SavedItemCount(), 1);
  EXPECT_EQ(LoadSavedPassword(), password);
  EXPECT_EQ(Loaded(), (std::vector<std::string>{"admin", password, "http://a/"}));
}

TEST_F(AccountFile, OlderLayoutPasswordMovesToTheSecretServiceAtTheNextSave) {
  REQUIRE_KEYRING();
  // With the service emptied first, "oldpw" can only come from the file.
  ASSERT_TRUE(StoreSavedPassword(""));
  PutValue("admin----oldpw====http://a/");
  testing::MemoryWindow w;
  LoadAccount(w, dir_);
  ASSERT_EQ(w.FieldText(ui::kFieldPassword), "oldpw");
  // Saving from the window that loaded the old value is what moves the password: it leaves the
  // file and appears in the service.
  SaveAccount(w, dir_);
  EXPECT_EQ(ReadFile(dir_ / "user.ini"), section_ + "\r\n" + key_ + "=admin----====http://a/\r\n");
  EXPECT_EQ(LoadSavedPassword(), "oldpw");
  EXPECT_EQ(Loaded()[1], "oldpw");
}

TEST_F(AccountFile, EmptyPasswordLeavesNothingSaved) {
  REQUIRE_KEYRING();
  ASSERT_TRUE(StoreSavedPassword("pw"));
  testing::MemoryWindow w;
  Fill(w, "admin", "", "http://a/");
  SaveAccount(w, dir_);
  // An empty password removes the item instead of storing an empty one, so the lookup gives
  // nullopt and not "".
  EXPECT_EQ(SavedItemCount(), 0);
  EXPECT_EQ(LoadSavedPassword(), std::nullopt);
  EXPECT_EQ(Loaded()[1], "");
}

// Runs this test program as a child that saves and loads in `dir` with
// DBUS_SESSION_BUS_ADDRESS set to `bus`; returns its exit status.
int RunChild(const fs::path& dir, const std::string& bus) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    // The inherited address is left out, because with two entries of one name it would be unclear
    // which one the child reads.
    if (std::string_view(*e).starts_with("DBUS_SESSION_BUS_ADDRESS=")) continue;
    env.emplace_back(*e);
  }
  env.push_back("DBUS_SESSION_BUS_ADDRESS=" + bus);
  env.push_back("FERROWICK_ACCOUNT_CHILD_DIR=" + dir.string());
  std::vector<char*> envp;
  // These pointers refer into the strings of `env`, so it must be complete before this loop;
  // adding to it later could move them.
  for (std::string& s : env) envp.push_back(s.data());
  envp.push_back(nullptr);
  // The link is resolved in the new process before its image is replaced, so it still names this
  // test program.
  char self[] = "/proc/self/exe";
  char* argv[] = {self, nullptr};
  pid_t pid = 0;
  // posix_spawn returns an error number and does not set errno; whatever the number, the caller
  // sees -1.
  if (posix_spawn(&pid, self, nullptr, nullptr, argv, envp.data()) != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  // This is the raw status from waitpid: 0 means a normal exit with code 0, while exit code 1
  // would read as 256.
  return status;
}

TEST_F(AccountFile, WithoutSecretServiceNothingIsStoredAndNothingFails) {
  if (HaveKeyring()) {
    // Stored in the real keyring and looked up again at the end, to show that the children did not
    // touch it.
    ASSERT_TRUE(StoreSavedPassword("before"));
  }
  // A socket that takes connections but never answers a word.
  const fs::path silent = dir_ / "silent-bus";
  const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The address is zeroed and the copy stops one byte short, so the path always ends in a NUL.
  std::strncpy(address.sun_path, silent.c_str(), sizeof address.sun_path - 1);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  // No accept is ever called. The kernel completes connections up to the backlog by itself, so the
  // child connects and then waits for a reply that never comes.
  ASSERT_EQ(listen(listener, 4), 0);

  struct Case {
    const char* name;
    std::string bus;
  };
  for (const Case& c : {Case{"no bus there", "unix:path=" + (dir_ / "no-bus").string()},
                        Case{"a bus that never answers", "unix:path=" + silent.string()}}) {
    SCOPED_TRACE(c.name);
    const fs::path run = dir_ / "run";
    fs::create_directory(run);
    // RunChild waits without a time limit, so with the silent bus the child has to give up on its
    // own.
    ASSERT_EQ(RunChild(run, c.bus), 0);
    // The empty second line is the password, which had nowhere to be stored. Nothing follows the
    // site, so neither the save nor the load logged anything.
    EXPECT_EQ(ReadFile(run / "child-result"), "child\n\nhttp://127.0.0.1/child\n");
    EXPECT_EQ(ReadFile(run / "user.ini"),
              section_ + "\r\n" + key_ + "=child----====http://127.0.0.1/child\r\n");
    // Removed after each case so that the second cannot pass on files the first one wrote.
    fs::remove_all(run);
  }
  close(listener);
  if (HaveKeyring()) {
    EXPECT_EQ(LoadSavedPassword(), "before");
  }
}

}  // namespace
}  // namespace ferrowick::account
