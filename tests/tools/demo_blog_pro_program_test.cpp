// The ferrowick-demo-blog program in emlog pro mode: the API key read from a
// file is never printed, a key made for the run is printed and works, and
// the switch and the limit can be set from the command line.
#include <gtest/gtest.h>
#include <httplib.h>

#include <fstream>
#include <string>

#include "support/temp_dir.h"
#include "tools/demo_blog_program.h"

namespace ferrowick::publish::testing {
namespace {

constexpr char kForm[] = "application/x-www-form-urlencoded";
// The same shape as a key the program makes for itself: 32 lower-case hex digits, with nothing
// that needs escaping in a form or a query.
constexpr char kKey[] = "0f1e2d3c4b5a69788796a5b4c3d2e1f0";

// The file ends in a newline while the requests send kKey without one, so a run passes only if the
// program drops the line end. The unnamed stream is closed at the end of its statement, which puts
// the key on disk before the program is started.
std::string WriteKeyFile(const ferrowick::testing::TempDir& dir) {
  const std::string path = dir.File("api-key");
  std::ofstream(path) << kKey << "\n";
  return path;
}

TEST(DemoBlogProProgram, ReadsTheKeyFromAFileAndNeverPrintsIt) {
  ferrowick::testing::TempDir dir;
  Started started;
  // The count passed here matches the lines read afterwards: 1 for lines[0], and 2 in the test
  // that also reads lines[1].
  StartProgram("--pro --port 0 --api-key-file " + WriteKeyFile(dir), 1, started);
  EXPECT_EQ(started.lines[0].find(kKey), std::string::npos);
  const int port = PortOf(started.lines[0]);
  ASSERT_GT(port, 0) << started.lines[0];

  httplib::Client client("127.0.0.1", port);
  auto wrong = client.Post("/?rest-api=article_post", "api_key=wrong&title=T&content=C", kForm);
  ASSERT_TRUE(wrong);
  EXPECT_EQ(wrong->status, 401);
  auto post = client.Post("/?rest-api=article_post",
                          std::string("api_key=") + kKey + "&title=T&content=C&sort_id=2", kForm);
  ASSERT_TRUE(post);
  // The demo article already holds id 1, so the first post gets 2.
  EXPECT_EQ(post->body, "{\"code\":0,\"msg\":\"ok\",\"data\":{\"article_id\":2}}");
  auto json = client.Get("/posts.json");
  ASSERT_TRUE(json);
  // The sort_id sent comes back as a number under "category". The match stops before the post
  // date, which differs from run to run.
  EXPECT_NE(json->body.find("{\"id\": 2, \"title\": \"T\", \"category\": 2"), std::string::npos)
      << json->body;
  // The emlog 6 admin pages are not there.
  auto admin = client.Get("/admin/write_log.php");
  ASSERT_TRUE(admin);
  EXPECT_EQ(admin->status, 404);
}

TEST(DemoBlogProProgram, WithoutAKeyFileMakesOneForTheRun) {
  Started started;
  StartProgram("--pro --port 0", 2, started);
  const std::string prefix = "ferrowick-demo-blog: API key for this run: ";
  ASSERT_TRUE(started.lines[1].starts_with(prefix)) << started.lines[1];
  // The rest of the line is taken whole, so the size check also fails if anything follows the key.
  const std::string key = started.lines[1].substr(prefix.size());
  EXPECT_EQ(key.size(), 32u);
  EXPECT_EQ(key.find_first_not_of("0123456789abcdef"), std::string::npos);

  httplib::Client client("127.0.0.1", PortOf(started.lines[0]));
  // draft_list is refused without a valid key, so an empty list shows that the printed key is the
  // one in force.
  auto drafts = client.Get("/?rest-api=draft_list&api_key=" + key);
  ASSERT_TRUE(drafts);
  EXPECT_EQ(drafts->body, "{\"code\":0,\"msg\":\"ok\",\"data\":{\"drafts\":[]}}");
}

TEST(DemoBlogProProgram, SwitchesTheApiOffAndSetsTheLimit) {
  ferrowick::testing::TempDir dir;
  const std::string key_file = WriteKeyFile(dir);
  {
    Started started;
    StartProgram("--pro --port 0 --api-off --api-key-file " + key_file, 1, started);
    httplib::Client client("127.0.0.1", PortOf(started.lines[0]));
    auto sorts = client.Get(std::string("/?rest-api=sort_list&api_key=") + kKey);
    ASSERT_TRUE(sorts);
    EXPECT_EQ(sorts->status, 400);
    EXPECT_EQ(sorts->body, "{\"code\":1,\"msg\":\"api is closed\",\"data\":\"\"}");
  }
  struct Case {
    const char* arguments;
    int accepted;  // of three posts, on a blog holding its demo article
  };
  // The limit is compared with the articles already there. With a limit of 2 the posts find 1, 2
  // and 3 articles: the first two pass and the third is refused. Registered, all three pass.
  for (const Case& c : {Case{"--article-limit 2", 2}, Case{"--article-limit 2 --registered", 3}}) {
    SCOPED_TRACE(c.arguments);
    Started started;
    StartProgram(std::string("--pro --port 0 ") + c.arguments + " --api-key-file " + key_file, 1,
                 started);
    httplib::Client client("127.0.0.1", PortOf(started.lines[0]));
    int accepted = 0;
    for (int n = 0; n < 3; ++n) {
      auto post = client.Post("/?rest-api=article_post",
                              std::string("api_key=") + kKey + "&title=T&content=C", kForm);
      ASSERT_TRUE(post);
      if (post->status == 200) ++accepted;
    }
    EXPECT_EQ(accepted, c.accepted);
  }
}

TEST(DemoBlogProProgram, RefusesABadArgument) {
  const std::string program = FERROWICK_DEMO_BLOG_PROGRAM;
  // std::system waits for the program to end, so a refusal has to end it with a non-zero status.
  EXPECT_NE(
      std::system((program + " --pro --api-key-file /nonexistent/key >/dev/null 2>&1").c_str()), 0);
  EXPECT_NE(std::system((program + " --pro --article-limit -1 >/dev/null 2>&1").c_str()), 0);
  // The shell takes the redirections away, which leaves --article-limit as the last argument,
  // without its value.
  EXPECT_NE(std::system((program + " --pro --article-limit >/dev/null 2>&1").c_str()), 0);
}

}  // namespace
}  // namespace ferrowick::publish::testing
