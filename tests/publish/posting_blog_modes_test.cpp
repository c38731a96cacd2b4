// The posting run against the demo blog in the modes of real installs: a
// database that holds only 3-byte UTF-8, a login session that ends after a
// few posts, and posts kept as drafts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "publish/login.h"
#include "publish/posting.h"
#include "publish/publish_rig.h"

namespace ferrowick::publish::testing {
namespace {

struct LoggedInRig : BlogRig {
  explicit LoggedInRig(demo_blog::Options options) : BlogRig(std::move(options)) {
    EXPECT_TRUE(RunLogin(context));
    window.SelectCategory(0);
  }
};

std::string Status(MemoryWindow& window, int row) {
  return U(window.Cell(ui::Table::kResults, row, ui::kResultsStatusColumn));
}

// Emoji and a plane-2 character go as numeric references, so a blog whose
// database holds only 3-byte UTF-8 stores the article as a 4-byte one does.
TEST(PostingBlogModes, CharactersBeyondTheBmpReachEitherDatabaseAsReferences) {
  const std::string title = "表情😀与生僻字𠀀 한국어 øß€";
  const std::string content = "<p>😀👍 𠮷野家 正文</p>";
  for (bool utf8mb3 : {false, true}) {
    SCOPED_TRACE(utf8mb3 ? "utf8mb3" : "utf8mb4");
    demo_blog::Options options = BlogRig::DefaultOptions();
    options.utf8mb3 = utf8mb3;
    LoggedInRig rig(options);
    rig.AddResult(title, content);
    RunPosting(rig.context);

    const std::vector<demo_blog::Post> posts = rig.blog.Posts();
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].title, "表情&#x1F600;与生僻字&#x20000; 한국어 øß€");
    EXPECT_EQ(posts[0].content, "<p>&#x1F600;&#x1F44D; &#x20BB7;野家 正文</p>");
    EXPECT_EQ(Status(rig.window, 0), "已发布");
    EXPECT_EQ(LogMessages(rig.window),
              (std::vector<std::string>{"登录成功", "正在发布：" + title, "所有文章发布完成~！"}));
  }
}

// A session that ends after two posts: the third answer is the login form,
// so the run says so once and sends nothing more; every row from there on is
// a failure in the log and in the status column.
TEST(PostingBlogModes, AnExpiredSessionStopsTheRunAndFailsEveryRemainingRow) {
  demo_blog::Options options = BlogRig::DefaultOptions();
  options.session_posts = 2;
  LoggedInRig rig(options);
  for (const char* title : {"一", "二", "三", "四", "五"}) rig.AddResult(title, "<p>正文</p>");
  RunPosting(rig.context);

  EXPECT_EQ(rig.blog.SaveRequests().size(), 3u);
  ASSERT_EQ(rig.blog.Posts().size(), 2u);
  EXPECT_EQ(rig.blog.Posts()[0].title, "五");
  EXPECT_EQ(rig.blog.Posts()[1].title, "四");
  EXPECT_EQ(LogMessages(rig.window),
            (std::vector<std::string>{"登录成功", "正在发布：五", "正在发布：四",
                                      "文章发布失败：三", "登录已失效，请重新登录",
                                      "文章发布失败：二", "文章发布失败：一",
                                      "所有文章发布完成~！"}));
  EXPECT_EQ(Status(rig.window, 4), "已发布");
  EXPECT_EQ(Status(rig.window, 3), "已发布");
  for (int row : {2, 1, 0}) {
    SCOPED_TRACE(row);
    EXPECT_EQ(Status(rig.window, row), "失败：登录已失效，请重新登录");
  }
}

// With 存为草稿 ticked the blog keeps the post hidden and answers with its
// draft list, which counts as done.
TEST(PostingBlogModes, DraftsAreKeptHiddenAndCountAsDone) {
  LoggedInRig rig(BlogRig::DefaultOptions());
  rig.AddResult("草稿一", "<p>一</p>");
  rig.context.rules.drafts = true;
  RunPosting(rig.context);

  const std::vector<demo_blog::Post> posts = rig.blog.Posts();
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_TRUE(posts[0].draft);
  EXPECT_EQ(posts[0].ishide, "y");
  EXPECT_EQ(Status(rig.window, 0), "草稿");
  EXPECT_EQ(LogMessages(rig.window),
            (std::vector<std::string>{"登录成功", "正在发布：草稿一", "所有文章发布完成~！"}));
}

}  // namespace
}  // namespace ferrowick::publish::testing
