// ferrowick-run post to an emlog pro blog: --blog-kind emlog-pro and the API
// key from a file only its owner can read; the key never leaves the program.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "cli/cli_rig.h"
#include "demo-blog/demo_blog.h"

namespace ferrowick::cli::testing {
namespace {

// The demo blog's configured key and the content of the key file both come from this constant, so
// the login can succeed, and the first test searches the traffic and the program's output for the
// same text.
constexpr char kKey[] = "0123456789abcdef0123456789abcdef";

// With no demo article asked for, the tests can expect exactly the posts the program sent: six
// after a good run, none after a refused one.
demo_blog::Options ProBlog() {
  demo_blog::Options options;
  options.pro = true;
  options.api_key = kKey;
  options.demo_article = false;
  return options;
}

// Writes the blog's own key, so a refusal of this file can only come from its mode. The name is
// fixed, so a second call on the same folder overwrites the first file.
std::filesystem::path KeyFile(const std::filesystem::path& folder, mode_t mode) {
  const std::filesystem::path file = folder / "api-key";
  // The temporary stream closes at the end of this statement, so the content is on disk before the
  // mode is set. The mode needs its own call because a stream creates the file with whatever the
  // umask leaves.
  std::ofstream(file, std::ios::binary) << kKey << "\n";
  ::chmod(file.c_str(), mode);
  return file;
}

// The scrape has to come first: post fetches no articles here but sends the six that the scrape
// left in the run directory.
TEST(ProPostCommand, PostsTheLastScrapeThroughTheApiWithTheKeyFromAFile) {
  ScrapeRig rig;
  demo_blog::DemoBlog blog(ProBlog());
  ASSERT_GT(blog.Start(0), 0);
  const ChildResult scraped = RunProgram(rig.Args("scrape"));
  ASSERT_EQ(scraped.status, 0) << scraped.err;

  const ChildResult posted =
      RunProgram({"post", "--dir", rig.run_directory.string(), "--site", blog.SiteAddress(),
                  "--blog-kind", "emlog-pro", "--api-key-file",
                  KeyFile(rig.dir.path(), 0600).string(), "--category", "1"});
  ASSERT_EQ(posted.status, 0) << posted.err;
  EXPECT_EQ(Count(Messages(posted.out), "正在发布："), 6);
  EXPECT_EQ(blog.Posts().size(), 6u);
  // Each request the blog recorded is searched in its body and its target, so a key sent as a
  // plain form field or a query parameter fails here.
  for (const auto& request : blog.ApiRequests()) {
    EXPECT_EQ(request.raw_body.find(kKey), std::string::npos);
    EXPECT_EQ(request.target.find(kKey), std::string::npos);
  }
  EXPECT_EQ(posted.out.find(kKey), std::string::npos);
  EXPECT_EQ(posted.err.find(kKey), std::string::npos);
}

// A key the blog refuses fails the login: post and all stop with status 3
// and say so in the summary, and no article_post reaches the blog.
TEST(ProPostCommand, AWrongKeyStopsAtTheLoginAndSendsNoArticle) {
  ScrapeRig rig;
  demo_blog::DemoBlog blog(ProBlog());
  ASSERT_GT(blog.Start(0), 0);
  ASSERT_EQ(RunProgram(rig.Args("scrape")).status, 0);
  const std::filesystem::path wrong_key = rig.dir.path() / "wrong-key";
  // The file is readable by its owner alone, so the program accepts it and the refusal comes from
  // the blog, with status 3. A file with open permissions would end with status 2 instead, as the
  // next test shows.
  std::ofstream(wrong_key, std::ios::binary) << "ffffffffffffffffffffffffffffffff\n";
  ::chmod(wrong_key.c_str(), 0600);
  const std::vector<std::string> pro = {"--site",    blog.SiteAddress(), "--blog-kind",
                                        "emlog-pro", "--api-key-file",   wrong_key.string()};
  struct Case {
    const char* name;
    std::vector<std::string> args;
    const char* summary;
  };
  std::vector<std::string> post = {"post", "--dir", rig.run_directory.string()};
  post.insert(post.end(), pro.begin(), pro.end());
  // --again: the articles scraped above are scraped and posted again.
  std::vector<std::string> all = pro;
  all.push_back("--again");
  // Both cases can share one blog and one run directory because neither may leave a post behind.
  // The all case scrapes before it logs in, so its summary still counts six articles.
  for (const Case& c : std::vector<Case>{
           {"post", post, "本次运行：登录失败"},
           {"all", rig.Args("all", all), "本次运行：采集 6 篇（失败 0 篇），登录失败"},
       }) {
    SCOPED_TRACE(c.name);
    const ChildResult result = RunProgram(c.args);
    EXPECT_EQ(result.status, 3) << result.err;
    const std::vector<std::string> messages = Messages(result.out);
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back(), c.summary);
    EXPECT_EQ(Count(messages, "auth error"), 1) << result.out;
    EXPECT_EQ(Count(messages, "正在发布："), 0);
  }
  // Checked once for both runs. Other API calls are allowed, since the blog has to be asked before
  // it can refuse the key.
  for (const auto& request : blog.ApiRequests()) EXPECT_NE(request.api, "article_post");
  EXPECT_TRUE(blog.Posts().empty());
}

// The scrape gives post six articles it could send, so an empty blog afterwards shows that the
// refusal stopped it and not a lack of rows.
TEST(ProPostCommand, RefusesAKeyFileOthersCanReadAndAnUnknownKind) {
  ScrapeRig rig;
  demo_blog::DemoBlog blog(ProBlog());
  ASSERT_GT(blog.Start(0), 0);
  ASSERT_EQ(RunProgram(rig.Args("scrape")).status, 0);
  struct Case {
    const char* name;
    std::vector<std::string> args;
    const char* message;
  };
  // Mode 0640 adds read access for the group to an otherwise correct key file, so the mode is the
  // one thing wrong with it.
  for (const Case& c : std::vector<Case>{
           {"group-readable key file",
            {"--blog-kind", "emlog-pro", "--api-key-file", KeyFile(rig.dir.path(), 0640).string()},
            "API key file"},
           {"unknown kind", {"--blog-kind", "wordpress"}, "--blog-kind"},
       }) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = {"post", "--dir", rig.run_directory.string(), "--site",
                                     blog.SiteAddress()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ChildResult posted = RunProgram(args);
    EXPECT_EQ(posted.status, 2);
    EXPECT_NE(posted.err.find(c.message), std::string::npos) << posted.err;
    EXPECT_TRUE(blog.Posts().empty());
  }
}

}  // namespace
}  // namespace ferrowick::cli::testing
