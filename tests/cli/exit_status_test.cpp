// ferrowick-run's exit statuses, each with its message: 2 for a bad argument,
// rule or run directory (nothing touched), 3 for a failed login, 1 for a
// failure among the pages or posts, and the run directory's lock.
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <fcntl.h>
#include <unistd.h>


#include "cli/cli_rig.h"
#include "cli/failing_blog.h"
#include "demo-blog/demo_blog.h"
#include "publish/publish_rig.h"
#include "support/wait_until.h"

namespace ferrowick::cli::testing {
namespace {

using publish::testing::ClosedPort;
using publish::testing::kPassword;

// Runs ferrowick-run as a child process and checks its exit status and output against what the
// sample site and the blog saw. ScrapeRig supplies the run directory, the site and the usual
// arguments; the tests that need a listening blog start one beside it. Refused runs must leave the
// request counters at zero, and failed logins or posts must still report the pages already
// scraped. The lock test plays the other run itself by holding the lock file from the test
// process.
bool IsEmptyFolder(const std::filesystem::path& folder) {
  return std::filesystem::is_empty(folder);
}

// The temporary stream closes at the end of its statement, so the bytes are on file before the
// mode changes. Setting the mode with chmod gives exactly the bits asked for, whatever the umask.
void WriteFile(const std::filesystem::path& file, const std::string& bytes, mode_t mode) {
  std::ofstream(file, std::ios::binary) << bytes;
  ::chmod(file.c_str(), mode);
}

struct BlogRig {
  explicit BlogRig(demo_blog::Options options = publish::testing::BlogRig::DefaultOptions())
      : blog(std::move(options)) {
    // A fatal ASSERT returns from its function and can't be used in a constructor, so a failed
    // start is recorded with EXPECT.
    EXPECT_GT(blog.Start(0), 0);
  }
  demo_blog::DemoBlog blog;
};

// All cases share one rig, so the run directory and the request counter carry over: a file or
// request left by one case would also fail the cases after it.
TEST(ExitStatus, BadArgumentsRulesOrRunDirectoryGiveTwoAndTouchNothing) {
  ScrapeRig rig;
  const std::filesystem::path bad_rule = rig.dir.path() / "bad-rule.txt";
  // The group is never closed, so the pattern can't compile as a regular expression.
  WriteFile(bad_rule, "<a href=\"(unclosed", 0644);
  const std::filesystem::path empty_rule = rig.dir.path() / "empty-rule.txt";
  WriteFile(empty_rule, "", 0644);
  const std::filesystem::path open_password = rig.dir.path() / "open-password";
  // The password itself is right, so only the mode can be the reason for refusal: 0640 sets the
  // group's read bit here, and 0604 sets the others' read bit below.
  WriteFile(open_password, std::string(kPassword) + "\n", 0640);
  const std::filesystem::path shared_password = rig.dir.path() / "shared-password";
  WriteFile(shared_password, std::string(kPassword) + "\n", 0604);
  const std::filesystem::path fifo_password = rig.dir.path() / "fifo-password";
  // Mode 0600 passes the permission rule, which leaves the file type as the only thing wrong. The
  // folder below gets 0700 for the same reason.
  ASSERT_EQ(::mkfifo(fifo_password.c_str(), 0600), 0);
  const std::filesystem::path folder_password = rig.dir.path() / "folder-password";
  std::filesystem::create_directory(folder_password);
  ::chmod(folder_password.c_str(), 0700);
  const std::filesystem::path empty_password = rig.dir.path() / "empty-password";
  // Text on the second line shows that only the first line counts: the file isn't empty, yet it
  // holds no password.
  WriteFile(empty_password, "\nsecond line\n", 0600);
  const std::string dir = rig.run_directory.string();
  // No blog answers here. A case that slipped past the argument checks would end in a failed login
  // with status 3, so it couldn't pass for a 2.
  const std::string blog = "http://127.0.0.1:" + std::to_string(ClosedPort());
  // The message is a fragment looked for anywhere in the error output, not the whole line.
  struct Case {
    std::string name;
    std::vector<std::string> args;
    std::string message;
  };
  // Cases about the rule file or the run directory spell out their arguments, because the rig's
  // usual ones would supply a good rule and directory.
  for (const Case& c : std::vector<Case>{
           {"no sub-command", {"--dir", dir}, "subcommand is required"},
           {"unknown option", rig.Args("scrape", {"--frob"}), "--frob"},
           {"missing rule file", {"scrape", "--dir", dir, "--rule-file", "/nonexistent/rule"},
            "--rule-file"},
           {"invalid link rule", {"scrape", "--dir", dir, "--rule-file", bad_rule.string()},
            "is no valid regular expression"},
           {"empty rule file", {"scrape", "--dir", dir, "--rule-file", empty_rule.string()},
            "holds no link rule"},
           {"no saved link rule", {"scrape", "--dir", dir}, "no link rule is saved"},
           {"thread count 0", rig.Args("scrape", {"--threads", "0"}), "--threads"},
           {"page count not a number", rig.Args("scrape", {"--pages", "two"}), "--pages"},
           {"page count past 10000", rig.Args("scrape", {"--pages", "10001"}), "--pages"},
           {"missing run directory", {"scrape", "--dir", dir + "/missing"}, "does not exist"},
           {"run directory is a file", {"scrape", "--dir", rig.rule_file.string()},
            "is no directory"},
           {"no blog site", rig.Args("all", {"--account", "admin"}), "no blog site address"},
           {"post without a scrape on record", {"post", "--dir", dir}, "no scrape is on record"},
           {"no password", rig.Args("all", {"--site", blog, "--account", "admin"}), "no password"},
           {"group-readable password file",
            rig.Args("all", {"--site", blog, "--account", "admin", "--password-file",
                             open_password.string()}),
            "has mode 0640, which lets group or others at it"},
           {"others-readable password file",
            rig.Args("all", {"--site", blog, "--account", "admin", "--password-file",
                             shared_password.string()}),
            "has mode 0604"},
           // A FIFO with no writer: refused at once, not waited on.
           {"FIFO as password file",
            rig.Args("all", {"--site", blog, "--account", "admin", "--password-file",
                             fifo_password.string()}),
            "the password file " + fifo_password.string() + " is no regular file"},
           {"FIFO as API key file",
            rig.Args("all", {"--site", blog, "--blog-kind", "emlog-pro", "--api-key-file",
                             fifo_password.string()}),
            "the API key file " + fifo_password.string() + " is no regular file"},
           {"folder as password file",
            rig.Args("all", {"--site", blog, "--account", "admin", "--password-file",
                             folder_password.string()}),
            "is no regular file"},
           {"empty password file",
            rig.Args("all", {"--site", blog, "--account", "admin", "--password-file",
                             empty_password.string()}),
            "the password file " + empty_password.string() + " has nothing on its first line"},
       }) {
    SCOPED_TRACE(c.name);
    const ChildResult result = RunProgram(c.args);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_TRUE(result.err.starts_with("ferrowick-run: ")) << result.err;
    // Exactly one newline means a one-line message, with no usage text after it.
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    // The password files hold the real password, and a refusal must not echo it.
    EXPECT_EQ(result.err.find(kPassword), std::string::npos);
    // Even the lock file would count here, so these refusals must come before anything is created
    // in the run directory.
    EXPECT_TRUE(IsEmptyFolder(rig.run_directory));
    EXPECT_EQ(rig.site.ListRequests(), 0);
  }
}

// The login fails, but the scrape still runs to its end: all six articles are fetched, none is
// posted, and the login's status decides the exit.
TEST(ExitStatus, FailedLoginGivesThreeWithTheBlogsMessage) {
  BlogRig rig_blog;
  struct Case {
    std::string name;
    std::string site;
    std::string password;
    std::string message;
  };
  // The second case has the right password, so only the unreachable address can make its login
  // fail.
  for (const Case& c : std::vector<Case>{
           {"wrong password", rig_blog.blog.SiteAddress(), "not the password", "密码错误，请重新输入"},
           {"unreachable blog", "http://127.0.0.1:" + std::to_string(ClosedPort()), kPassword,
            "发送请求失败"},
       }) {
    SCOPED_TRACE(c.name);
    // A new rig for each case gives it an empty history. On a shared run directory the second run
    // would skip the articles as already fetched, and the count of 6 would not hold.
    ScrapeRig rig;
    ChildOptions options;
    options.set_env = {"FERROWICK_PASSWORD=" + c.password};
    const ChildResult result =
        RunProgram(rig.Args("all", {"--site", c.site, "--account", "admin"}), options);
    EXPECT_EQ(result.status, 3);
    EXPECT_NE(result.err.find("ferrowick-run: the login failed: "), std::string::npos)
        << result.err;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    const std::vector<std::string> messages = Messages(result.out);
    EXPECT_EQ(Count(messages, "正在采集内容:"), 6);
    EXPECT_EQ(Count(messages, "正在发布："), 0);
    EXPECT_NE(result.out.find(c.message), std::string::npos) << "the login's log line";
    // Calling back() on an empty vector is undefined, so the test stops here if nothing was
    // logged.
    ASSERT_FALSE(messages.empty());
    // After a failed login the summary names that failure in place of the posting counts.
    EXPECT_EQ(messages.back(), "本次运行：采集 6 篇（失败 0 篇），登录失败");
    EXPECT_TRUE(rig_blog.blog.Posts().empty());
  }
}

// The blog goes away after accepting the second post: the third fails.
TEST(ExitStatus, FailedPostAmongGoodOnesGivesOne) {
  sample_site::SiteOptions site;
  // One list page of three articles gives three posts: two accepted and one that fails.
  site.list_pages = 1;
  site.articles_per_page = 3;
  ScrapeRig rig(site);
  // The blog stops listening inside its handler for the second save, so the third post finds no
  // server.
  FailingBlog failing(2);
  demo_blog::DemoBlog& blog = failing.blog();
  ChildOptions options;
  options.set_env = {std::string("FERROWICK_PASSWORD=") + kPassword};
  const ChildResult result = RunProgram(
      rig.Args("all", {"--site", blog.SiteAddress(), "--account", "admin"}, 1), options);
  EXPECT_EQ(result.status, 1) << result.err;
  const std::vector<std::string> messages = Messages(result.out);
  EXPECT_EQ(Count(messages, "正在发布："), 2) << result.out;
  // Articles are posted last to first, so 3 and 2 are accepted and article 1 is the one that
  // fails.
  EXPECT_EQ(Count(messages, "文章发布失败：" + sample_site::ArticleTitle(1)), 1) << result.out;
  // The posted figure counts attempts, the failed one included: 2 accepted and 1 failed give 3.
  EXPECT_EQ(messages.back(), "本次运行：采集 3 篇（失败 0 篇），发布 3 篇（失败 1 篇）");
  EXPECT_EQ(blog.Posts().size(), 2u);
}

TEST(ExitStatus, LockedRunDirectoryWaitsOrFailsAtOnceWithNoWait) {
  ScrapeRig rig;
  const std::filesystem::path lock_file = rig.run_directory / ".ferrowick-run.lock";
  // O_CLOEXEC keeps the descriptor out of the child processes. An flock lock belongs to the open
  // file description, so an inherited copy would keep it held after this process closes its own.
  const int fd = ::open(lock_file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_EX), 0);

  // With --no-wait a held lock counts as a refusal: status 2, nothing on standard output and no
  // request to the site.
  const ChildResult refused = RunProgram(rig.Args("scrape", {"--no-wait"}));
  EXPECT_EQ(refused.status, 2);
  EXPECT_EQ(refused.out, "");
  EXPECT_NE(refused.err.find("is in use by another ferrowick-run"), std::string::npos)
      << refused.err;
  EXPECT_EQ(rig.site.ListRequests(), 0);

  // Without --no-wait the second run waits for the lock, then runs.
  ChildProcess waiting(kProgram, rig.Args("scrape"), {.unset_env = {"FERROWICK_PASSWORD"}});
  // Releasing the lock before the child has met it would let the run start without ever waiting,
  // so the test first waits for the child's own message.
  ASSERT_TRUE(ferrowick::testing::WaitUntil(
      [&] { return waiting.Err().find("waiting for the other run") != std::string::npos; }));
  EXPECT_EQ(rig.site.ListRequests(), 0);
  ::close(fd);
  // Closing the only descriptor released the lock, so the child can now finish. Its output is read
  // after Wait, when all of it has been written.
  EXPECT_EQ(waiting.Wait(), 0) << waiting.Err();
  EXPECT_EQ(Count(Messages(waiting.Out()), "正在采集内容:"), 6);
}

}  // namespace
}  // namespace ferrowick::cli::testing
