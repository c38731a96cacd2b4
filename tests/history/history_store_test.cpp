/*
 * Runs the history store against real SQLite files in temporary directories and checks the results
 * through its API and, where the file itself matters, through a second raw connection. Stores are
 * mostly opened inside inner blocks, because closing one and opening the next is how the tests see
 * what lasted on disk: schema version, rows, journal mode. Later tests hold a lock, write from two
 * threads or change the umask to see how the store behaves under outside pressure. The last two
 * leave the store's own API: one pins the hashes used as keys, the other drives a recorder over a
 * store that gets locked.
 */
#include "history/history_store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <fstream>
#include <memory>
#include <thread>
#include <vector>

#include "history/content_hash.h"
#include "history/fetch_recorder.h"
#include "history/messages.h"
#include "support/memory_window.h"
#include "support/temp_dir.h"
#include "text/codecs.h"

namespace ferrowick::history {
namespace {

using testing::TempDir;

// A second connection of our own on the same file, through the C API alone.
struct RawDb {
  // Opening creates the file when it is absent, which the migration test relies on to build an old
  // file by hand. The checks are EXPECT because a constructor cannot hold an ASSERT, which
  // returns.
  explicit RawDb(const std::filesystem::path& file) {
    EXPECT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    // Waits up to five seconds for another connection's lock instead of failing at once.
    sqlite3_busy_timeout(db, 5000);
  }
  // Closing also rolls back a transaction left open, which releases the locks the tests take with
  // BEGIN.
  ~RawDb() { sqlite3_close(db); }
  // Gives the first column of the first row as text. SQLite converts numbers, so a count compares
  // with "1"; no row and NULL both give an empty string.
  std::string One(const char* sql) {
    sqlite3_stmt* statement = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, sql, -1, &statement, nullptr), SQLITE_OK) << sql;
    std::string out;
    if (sqlite3_step(statement) == SQLITE_ROW) {
      const auto* text = sqlite3_column_text(statement, 0);
      // Copied here because the pointer belongs to the statement and dies with the finalize below.
      out = text ? reinterpret_cast<const char*>(text) : "";
    }
    sqlite3_finalize(statement);
    return out;
  }
  // Runs several statements separated by semicolons, stopping at the first that fails, and gives
  // back SQLite's result code.
  int Exec(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }
  sqlite3* db = nullptr;
};

class Store : public ::testing::Test {
 protected:
  std::filesystem::path File() const { return dir_.path() / "ferrowick.db"; }
  TempDir dir_;
};

TEST_F(Store, ANewFileGetsTheSchemaVersionRowAndWal) {
  {
    HistoryStore store(dir_.path());
    EXPECT_EQ(store.SchemaVersion(), kSchemaVersion);
  }
  RawDb raw(File());
  // WAL mode is stored in the file, so this connection reports it without having asked for it.
  EXPECT_EQ(raw.One("PRAGMA journal_mode"), "wal");
  EXPECT_EQ(raw.One("SELECT count(*) FROM schema_version"), "1");
  EXPECT_EQ(raw.One("SELECT version FROM schema_version"), std::to_string(kSchemaVersion));
  HistoryStore again(dir_.path());  // opening again migrates nothing
  EXPECT_EQ(raw.One("SELECT count(*) FROM schema_version"), "1");
}

TEST_F(Store, AFileOfAnOlderVersionIsMigratedAndANewerOneRefused) {
  {
    RawDb raw(File());  // a file from before the history had any table
    ASSERT_EQ(raw.Exec("CREATE TABLE schema_version (version INTEGER NOT NULL);"
                       "INSERT INTO schema_version VALUES (0);"),
              SQLITE_OK);
  }
  {
    HistoryStore store(dir_.path());
    EXPECT_EQ(store.SchemaVersion(), kSchemaVersion);
    store.RecordArticles({{.url = "http://a/1", .has_body = true, .content_hash = "h"}});
  }
  {
    RawDb raw(File());
    ASSERT_EQ(raw.Exec("UPDATE schema_version SET version = 99"), SQLITE_OK);
  }
  // The refusal comes from the constructor, so no store object exists that could write to the
  // newer file.
  EXPECT_THROW(HistoryStore store(dir_.path()), SqliteError);
  RawDb raw(File());
  EXPECT_EQ(raw.One("SELECT count(*) FROM articles"), "1");  // nothing was changed
}

TEST_F(Store, ValuesAreBoundNeverPastedAndComeBackByteForByte) {
  HistoryStore store(dir_.path());
  const std::string hostile[] = {
      "http://a/'; DROP TABLE articles; --",
      std::string("http://a/\0nul", 12),
      "http://a/\xD6\xD0\x81\x30\x81\x30?q=\"x\"",
      "",
  };
  std::vector<ArticleRow> rows;
  for (const std::string& url : hostile) {
    // The hash is derived from the address, so each row has its own and the lookup below must find
    // exactly that row; the empty address gets "#".
    rows.push_back({.url = url, .outcome = "200 OK", .has_body = true, .content_hash = url + "#"});
  }
  // Fetched but without a body, so it must answer false just as an address never recorded does.
  rows.push_back({.url = "http://a/empty", .outcome = "404 Not Found", .has_body = false});
  store.RecordArticles(rows);
  std::vector<std::string> asked(std::begin(hostile), std::end(hostile));
  asked.push_back("http://a/empty");
  asked.push_back("http://a/never");
  EXPECT_EQ(store.FetchedWithBody(asked),
            (std::vector<bool>{true, true, true, true, false, false}));
  for (const std::string& url : hostile) {
    EXPECT_EQ(store.SourceUrlOf(url + "#"), url);
  }
}

TEST_F(Store, PostsAreFoundBySourceAddressElseByTitleForTheSameSiteOnly) {
  HistoryStore store(dir_.path());
  const std::string a = TitleHash("A"), b = TitleHash("B"), c = TitleHash("C");
  store.RecordPost({.site = "http://blog",
                    .source_url = "http://src/1",
                    .title_hash = a,
                    .title = "A",
                    .status = 302});
  // The post without a source address, which can be matched by its title alone.
  store.RecordPost({.site = "http://blog",
                    .source_url = std::nullopt,
                    .title_hash = b,
                    .title = "B",
                    .status = 302});
  store.RecordPost({.site = "http://blog",
                    .source_url = "http://src/3",
                    .title_hash = c,
                    .title = "C",
                    .status = 200});
  struct Case {
    const char* site;
    std::optional<std::string> url;
    std::string title_hash;
    bool posted;
  };
  const Case cases[] = {
      {"http://blog", "http://src/1", a, true},
      {"http://blog", "http://src/1", c, true},    // the address decides
      {"http://blog", "http://src/9", a, false},   // another article with the same title
      {"http://blog", std::nullopt, a, true},      // no address: by title
      {"http://blog", "http://src/2", b, true},    // recorded without an address: by title
      {"http://blog", "http://src/3", c, false},   // answered 200: not posted
      {"http://other", "http://src/1", a, false},  // another blog
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(std::string(test.site) + " " + test.url.value_or("-"));
    EXPECT_EQ(store.PostedBefore(test.site, test.url, test.title_hash), test.posted);
  }
  // Three, not two: the post answered 200 is forgotten too, though it never counted as posted.
  EXPECT_EQ(store.ForgetPosts("http://blog"), 3);
  EXPECT_FALSE(store.PostedBefore("http://blog", "http://src/1", a));
}

TEST_F(Store, GarbageUnwritableAndLockedFilesFailWithSqlitesReason) {
  {
    // The stream is a temporary, so its bytes are flushed and closed before the store opens the
    // file.
    std::ofstream(File(), std::ios::binary) << std::string(8192, 'x');
    try {
      HistoryStore store(dir_.path());
      ADD_FAILURE() << "a garbage file opened";
    } catch (const SqliteError& error) {
      EXPECT_EQ(error.message, "file is not a database");
    }
    std::filesystem::remove(File());
  }
  {
    const std::filesystem::path locked_dir = dir_.path() / "readonly";
    std::filesystem::create_directory(locked_dir);
    chmod(locked_dir.c_str(), 0500);
    // Root ignores permission bits and could create the file anyway, so the check is skipped for
    // it.
    if (geteuid() != 0) {
      EXPECT_THROW(HistoryStore store(locked_dir), SqliteError);
    }
    chmod(locked_dir.c_str(), 0700);
  }
  {
    // Opened and closed at once, leaving a valid file for the other connection to lock.
    HistoryStore{dir_.path()};
    RawDb other(File());
    // In WAL mode BEGIN EXCLUSIVE alone still admits readers; the exclusive locking mode shuts
    // them out as well. The store may thus fail on opening or on writing, and the try block covers
    // both.
    ASSERT_EQ(other.Exec("PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE;"), SQLITE_OK);
    try {
      HistoryStore store(dir_.path(), {.busy_timeout_ms = 100});
      store.RecordArticles({{.url = "u"}});
      ADD_FAILURE() << "a locked file was written";
    } catch (const SqliteError& error) {
      EXPECT_EQ(error.message, "database is locked");
    }
  }
}

TEST_F(Store, TwoConnectionsWritingAtOnceKeepTheFileWhole) {
  // Creates the schema first, so the two threads compete over writes and not over setting up the
  // file.
  HistoryStore{dir_.path()};
  auto writer = [&](int who) {
    HistoryStore store(dir_.path());
    for (int batch = 0; batch < 50; ++batch) {
      std::vector<ArticleRow> rows;
      for (int i = 0; i < 20; ++i) {
        // Addresses never repeat: batch 2, i 5 gives number 45, and each writer covers 0 to 999
        // under its own prefix. Two writers make the 2000 articles counted below.
        rows.push_back(
            {.url = "http://a/" + std::to_string(who) + "/" + std::to_string(batch * 20 + i),
             .has_body = true,
             .content_hash = "h"});
      }
      store.RecordArticles(rows);
      // The same post each time; the count of 100 shows that repeats are kept as separate rows.
      store.RecordPost({.site = "s", .title_hash = "t", .title = "t", .status = 302});
    }
  };
  std::thread first(writer, 1), second(writer, 2);
  first.join();
  second.join();
  RawDb raw(File());
  EXPECT_EQ(raw.One("PRAGMA integrity_check"), "ok");
  EXPECT_EQ(raw.One("SELECT count(*) FROM articles"), "2000");
  EXPECT_EQ(raw.One("SELECT count(*) FROM posts"), "100");
}

// The permission bits of a file.
mode_t ModeOf(const std::filesystem::path& file) {
  // The word struct is needed because the function stat hides the type of the same name.
  struct stat status {};
  EXPECT_EQ(stat(file.c_str(), &status), 0) << file;
  // Drops the file type bits, so a regular file's 0100644 becomes 0644.
  return status.st_mode & 07777;
}

// Sets the process's umask for one test.
class ScopedUmask {
 public:
  // umask returns the mask it replaces, which the destructor puts back even when an ASSERT leaves
  // the test early.
  explicit ScopedUmask(mode_t mask) : old_(umask(mask)) {}
  ~ScopedUmask() { umask(old_); }

 private:
  mode_t old_;
};

// Under the usual umask (022) SQLite would make a new store and its log
// files 0644; the store's, a new one or one an older version left 0644, are
// its owner's only while it is open (the -wal and -shm files exist then).
TEST_F(Store, TheFileAndItsLogFilesAreTheOwnersOnlyUnderTheUsualUmask) {
  const ScopedUmask usual(022);
  const std::vector<std::filesystem::path> files = {File(), File().string() + "-wal",
                                                    File().string() + "-shm"};
  for (const bool older : {false, true}) {
    SCOPED_TRACE(older ? "left 0644 by an older version" : "new");
    // Clears what the first round left; removing a file that is absent is no error.
    for (const auto& file : files) std::filesystem::remove(file);
    // Declared before the store, so it is destroyed after it and its connection outlives the
    // store's.
    std::unique_ptr<RawDb> earlier;
    if (older) {
      // SQLite alone, as the store was opened before; kept open so that its
      // log files stay.
      earlier = std::make_unique<RawDb>(File());
      ASSERT_EQ(earlier->Exec("PRAGMA journal_mode = WAL; CREATE TABLE t (x);"), SQLITE_OK);
      // Makes sure the round really starts from 0644, or the 0600 below would prove nothing about
      // narrowing existing files.
      for (const auto& file : files) ASSERT_EQ(ModeOf(file), 0644u) << file;
    }
    HistoryStore store(dir_.path());
    // A write, so that the log files exist when their modes are read.
    store.RecordArticles({{.url = "http://a/1", .has_body = true, .content_hash = "h"}});
    for (const auto& file : files) {
      ASSERT_TRUE(std::filesystem::exists(file)) << file;
      EXPECT_EQ(ModeOf(file), 0600u) << file;
    }
  }
}

TEST(ContentHash, Sha256InHexAndTitleAndContentNeverRunTogether) {
  // The known SHA-256 digests of empty input and of "abc", which pin both the algorithm and the
  // lower-case hex form.
  EXPECT_EQ(TitleHash(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(TitleHash("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // Both pairs join to "abc", so hashing the plain concatenation would make them equal.
  EXPECT_NE(ArticleHash("ab", "c"), ArticleHash("a", "bc"));
  EXPECT_EQ(ArticleHash("a", "bc"), ArticleHash("a", "bc"));
}

}  // namespace
}  // namespace ferrowick::history

namespace ferrowick::history {
namespace {

// A store that becomes locked during a run: one log line, the records after
// it dropped, the recorder still ends.
TEST(FetchRecorderFaults, AWriteThatFailsIsLoggedOnceAndTheRunGoesOn) {
  TempDir dir;
  testing::MemoryWindow window;
  RawDb other(dir.path() / "ferrowick.db");
  {
    // The store is opened before the lock is taken, so opening succeeds and the failure falls on
    // the recorder's writes.
    FetchRecorder recorder(std::make_unique<HistoryStore>(dir.path(), OpenOptions{50}), window);
    ASSERT_EQ(other.Exec("BEGIN IMMEDIATE;"), SQLITE_OK);  // another program writing
    for (int i = 0; i < 20; ++i) {
      recorder.RecordFetch({.url = "http://a/" + std::to_string(i), .outcome = "200 OK"});
    }
  }
  // Read after the block has destroyed the recorder, while the other connection still holds its
  // lock, so the recorder had to end without ever getting through.
  const std::string log = text::TextToUtf8(window.LogText());
  std::size_t lines = 0;
  for (std::size_t at = log.find(kWriteFailed); at != std::string::npos;
       at = log.find(kWriteFailed, at + 1)) {
    ++lines;
  }
  EXPECT_EQ(lines, 1u) << log;
  EXPECT_NE(log.find("database is locked"), std::string::npos) << log;
}

}  // namespace
}  // namespace ferrowick::history
