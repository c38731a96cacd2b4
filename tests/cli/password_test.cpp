// The blog password of a ferrowick-run run: taken from a password file or
// from FERROWICK_PASSWORD, it reaches the blog and nothing else: not the
// output, not the run-log file, not the command line the system shows.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "cli/cli_rig.h"
#include "demo-blog/demo_blog.h"
#include "support/wait_until.h"

namespace ferrowick::cli::testing {
namespace {

constexpr char kSecret[] = "Zq9-only-the-blog-knows";

std::string CommandLineOf(pid_t pid) {
  std::string line = ReadBytes("/proc/" + std::to_string(pid) + "/cmdline");
  std::replace(line.begin(), line.end(), '\0', ' ');
  return line;
}

TEST(Password, ReachesTheBlogAndNothingElse) {
  struct Case {
    std::string name;
    bool from_file;
  };
  for (const Case& c : {Case{"password file", true}, Case{"environment variable", false}}) {
    SCOPED_TRACE(c.name);
    sample_site::SiteOptions site;
    site.list_pages = 1;
    site.articles_per_page = 4;
    site.delay_ms = 100;
    ScrapeRig rig(site);
    demo_blog::Options blog_options;
    blog_options.password = kSecret;
    demo_blog::DemoBlog blog(blog_options);
    ASSERT_GT(blog.Start(0), 0);

    std::vector<std::string> more = {"--site", blog.SiteAddress(), "--account", "admin"};
    ChildOptions options;
    options.unset_env = {"FERROWICK_PASSWORD"};
    if (c.from_file) {
      const std::filesystem::path file = rig.dir.path() / "blog-password";
      std::ofstream(file) << kSecret << "\n";
      ::chmod(file.c_str(), 0600);
      more.push_back("--password-file");
      more.push_back(file.string());
    } else {
      options.set_env = {std::string("FERROWICK_PASSWORD=") + kSecret};
    }
    ChildProcess child(kProgram, rig.Args("all", more, 1, 1), options);
    ASSERT_TRUE(ferrowick::testing::WaitUntil(
        [&] { return Count(Messages(child.Out()), "正在采集内容:") >= 1; }));
    const std::string command_line = CommandLineOf(child.pid());
    EXPECT_NE(command_line.find(" all "), std::string::npos) << command_line;
    EXPECT_EQ(command_line.find(kSecret), std::string::npos);

    ASSERT_EQ(child.Wait(), 0) << child.Err();
    EXPECT_EQ(blog.Posts().size(), 4u);
    EXPECT_EQ(Count(Messages(child.Out()), "正在发布："), 4);
    for (const std::string& seen : {child.Out(), child.Err(), ReadBytes(rig.RunLog())}) {
      EXPECT_EQ(seen.find(kSecret), std::string::npos) << seen;
    }
    // The run log ends with the posting's lines, in the window's encoding.
    EXPECT_TRUE(text::TextToUtf8(ReadBytes(rig.RunLog())).ends_with("] 所有文章发布完成~！\r\n"));
    // Nothing of the password is written into the run directory, nor into
    // a folder in it.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(rig.run_directory)) {
      if (!entry.is_regular_file()) continue;
      EXPECT_EQ(ReadBytes(entry.path()).find(kSecret), std::string::npos) << entry.path();
    }
  }
}

// FERROWICK_PASSWORD is gone from the process's environment block while the
// run goes on, whether the run posts with it or with a password file, and
// the rest of the environment is left as it was.
TEST(Password, TheVariableIsWipedFromTheEnvironmentBlock) {
  struct Case {
    std::string name;
    bool with_file;
  };
  for (const Case& c : {Case{"the variable is used", false}, Case{"a file wins", true}}) {
    SCOPED_TRACE(c.name);
    sample_site::SiteOptions site;
    site.list_pages = 1;
    site.articles_per_page = 3;
    site.delay_ms = 300;
    ScrapeRig rig(site);
    demo_blog::Options blog_options;
    blog_options.password = kSecret;
    demo_blog::DemoBlog blog(blog_options);
    ASSERT_GT(blog.Start(0), 0);

    std::vector<std::string> more = {"--site", blog.SiteAddress(), "--account", "admin"};
    ChildOptions options;
    options.set_env = {std::string("FERROWICK_PASSWORD=") + kSecret, "FERROWICK_TEST_MARK=kept"};
    if (c.with_file) {
      const std::filesystem::path file = rig.dir.path() / "blog-password";
      std::ofstream(file) << kSecret << "\n";
      ::chmod(file.c_str(), 0600);
      more.push_back("--password-file");
      more.push_back(file.string());
    }
    ChildProcess child(kProgram, rig.Args("all", more, 1, 1), options);
    ASSERT_TRUE(ferrowick::testing::WaitUntil(
        [&] { return Count(Messages(child.Out()), "正在采集内容:") >= 1; }));
    const std::string environment = ReadBytes("/proc/" + std::to_string(child.pid()) + "/environ");
    EXPECT_NE(environment.find("FERROWICK_TEST_MARK=kept"), std::string::npos);
    EXPECT_EQ(environment.find(kSecret), std::string::npos);
    EXPECT_EQ(environment.find("FERROWICK_PASSWORD"), std::string::npos);
    ASSERT_EQ(child.Wait(), 0) << child.Err();
    EXPECT_EQ(blog.Posts().size(), 3u);
  }
}

}  // namespace
}  // namespace ferrowick::cli::testing
