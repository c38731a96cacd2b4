// The posting run against the demo blog on loopback, with a memory window.
#include "publish/posting.h"

#include <gtest/gtest.h>

#include <atomic>
#include <new>
#include <regex>
#include <string>
#include <vector>

#include "publish/login.h"
#include "publish/post_body.h"
#include "publish/publish_rig.h"

namespace ferrowick::publish::testing {
namespace {

std::vector<std::string> Titles(const std::vector<demo_blog::Post>& posts) {
  std::vector<std::string> titles;
  for (const demo_blog::Post& post : posts) titles.push_back(post.title);
  return titles;
}

// A rig whose session is logged in and whose category 2 is selected.
struct LoggedInRig : BlogRig {
  explicit LoggedInRig(demo_blog::Options options = DefaultOptions())
      : BlogRig(std::move(options)) {
    EXPECT_TRUE(RunLogin(context));
    window.SelectCategory(1);
  }
};

TEST(RunPosting, PostsRowsFromTheLastToTheFirstWithOnePublishTime) {
  LoggedInRig rig;
  rig.AddResult("第一篇", "<p>一</p>");
  rig.AddResult("第二篇", "<p>二</p>");
  rig.AddResult("第三篇", "<p>三</p>");

  RunPosting(rig.context);

  const std::vector<demo_blog::Post> posts = rig.blog.Posts();
  EXPECT_EQ(Titles(posts), (std::vector<std::string>{"第三篇", "第二篇", "第一篇"}));
  ASSERT_EQ(posts.size(), 3u);
  EXPECT_TRUE(std::regex_match(posts[0].postdate,
                               std::regex("[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}")))
      << posts[0].postdate;
  for (const demo_blog::Post& post : posts) {
    EXPECT_EQ(post.postdate, posts[0].postdate);
    EXPECT_EQ(post.sort, 2);
  }
  EXPECT_EQ(posts[2].content, "<p>一</p>");
  EXPECT_EQ(LogMessages(rig.window),
            (std::vector<std::string>{"登录成功", "正在发布：第三篇", "正在发布：第二篇",
                                      "正在发布：第一篇", "所有文章发布完成~！"}));
}

TEST(RunPosting, SendsTheTemplateByteForByteWithTheThreeHeaderLines) {
  LoggedInRig rig;
  rig.AddResult("中文标题 😀", "<p>内容 &amp; 𠀀</p>");

  RunPosting(rig.context);

  const std::vector<demo_blog::Post> saves = rig.blog.SaveRequests();
  ASSERT_EQ(saves.size(), 1u);
  const demo_blog::Post& sent = saves[0];
  const std::string token = rig.session.Snapshot().token;
  ASSERT_FALSE(token.empty());
  // The body is the template filled in, in UTF-8.
  EXPECT_EQ(sent.raw_body, U(BuildPostBody(T("中文标题 😀"), T("<p>内容 &amp; 𠀀</p>"), "2",
                                           sent.postdate, token)));
  EXPECT_EQ(sent.raw_body.rfind("------WebKitFormBoundaryTAWYFqTfp7WwwKrB\r\n", 0), 0u);
  EXPECT_TRUE(sent.raw_body.ends_with("\r\n------WebKitFormBoundaryTAWYFqTfp7WwwKrB--\r\n"));
  std::vector<std::string> names;
  for (const auto& field : sent.fields) names.push_back(field.first);
  EXPECT_EQ(names,
            (std::vector<std::string>{"title", "titlecolor", "img2local", "as_logid", "content",
                                      "excerpt", "sort", "tag", "postdate", "alias", "password",
                                      "allow_remark", "token", "ishide", "gid", "author"}));
  EXPECT_EQ(sent.title, "中文标题 😀");
  EXPECT_EQ(sent.content, "<p>内容 &amp; 𠀀</p>");
  EXPECT_EQ(sent.token, token);
  EXPECT_EQ(sent.content_type,
            "multipart/form-data; boundary=----WebKitFormBoundaryTAWYFqTfp7WwwKrB");
  EXPECT_EQ(sent.referer, "http://127.0.0.1/admin/write_log.php");
  EXPECT_EQ(sent.user_agent,
            "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
            "Chrome/87.0.4280.66 Safari/537.36");
  // The session's cookies go with it, the token cookie among them.
  EXPECT_NE(sent.cookie_header.find("EM_TOKENCOOKIE_"), std::string::npos);
  EXPECT_EQ(sent.answer_status, 302);
  ASSERT_EQ(rig.blog.Posts().size(), 1u);
}

// A window whose second Results row's content cannot be read: the copy runs
// out of memory.
class ContentFailingWindow : public MemoryWindow {
 public:
  text::Text Cell(ui::Table table, int row, int column) override {
    if (table == ui::Table::kResults && row == 1 && column == 2) throw std::bad_alloc();
    return MemoryWindow::Cell(table, row, column);
  }
};

TEST(RunPosting, APostingRunThatThrowsLogsOneLineAndKeepsWhatWasPosted) {
  LoggedInRig rig;
  ContentFailingWindow window;
  for (int row = 0; row < 3; ++row) window.AppendRow(ui::Table::kResults);
  for (int row = 0; row < 3; ++row) {
    window.SetCell(ui::Table::kResults, row, 1, T("第" + std::to_string(row + 1) + "篇"));
    window.SetCell(ui::Table::kResults, row, 2, T("<p>内容</p>"));
  }
  rig.context.window = &window;

  RunPosting(rig.context);

  EXPECT_EQ(Titles(rig.blog.Posts()), std::vector<std::string>{"第3篇"});
  EXPECT_EQ(LogMessages(window),
            (std::vector<std::string>{"正在发布：第3篇", "发布出错:内存不足"}));
}

TEST(RunPosting, ReadsTheCategoryAfreshForEveryRow) {
  std::atomic<MemoryWindow*> window{nullptr};
  std::atomic<int> saves{0};
  demo_blog::Options options = BlogRig::DefaultOptions();
  // The user picks category 3 while the first post is on its way.
  options.on_save = [&](const demo_blog::Post&) {
    if (saves++ == 0 && window.load() != nullptr) window.load()->SelectCategory(2);
  };
  LoggedInRig rig(options);
  window = &rig.window;
  rig.AddResult("a", "1");
  rig.AddResult("b", "2");
  rig.AddResult("c", "3");

  RunPosting(rig.context);

  std::vector<int> sorts;
  for (const demo_blog::Post& post : rig.blog.Posts()) sorts.push_back(post.sort);
  EXPECT_EQ(sorts, (std::vector<int>{2, 3, 3}));
}

TEST(RunPosting, WithoutSelectionTheCategoryIsZero) {
  LoggedInRig rig;
  rig.window.SelectCategory(-1);
  rig.AddResult("t", "c");
  RunPosting(rig.context);
  ASSERT_EQ(rig.blog.SaveRequests().size(), 1u);
  EXPECT_EQ(rig.blog.SaveRequests()[0].sort_text, "0");
}

TEST(RunPosting, TitleHoldingAPlaceholderGetsItReplaced) {
  LoggedInRig rig;
  rig.AddResult("token is [token]", "c");
  RunPosting(rig.context);
  ASSERT_EQ(rig.blog.Posts().size(), 1u);
  EXPECT_EQ(rig.blog.Posts()[0].title, "token is " + rig.session.Snapshot().token);
}

TEST(RunPosting, EveryOtherStatusIsAFailureOfThatArticle) {
  struct Case {
    std::string name;
    int save_status;
    bool log_in;
    bool reachable;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"blog answers 500", 500, true, true},
           {"no login before the run", 0, false, true},
           {"blog unreachable", 0, true, false},
       }) {
    SCOPED_TRACE(c.name);
    demo_blog::Options options = BlogRig::DefaultOptions();
    options.save_status = c.save_status;
    BlogRig rig(options);
    if (c.log_in) {
      EXPECT_TRUE(RunLogin(rig.context));
    }
    if (!c.reachable) rig.session.SetSite("http://127.0.0.1:" + std::to_string(ClosedPort()));
    rig.AddResult("一", "x");
    rig.AddResult("二", "y");
    const size_t before = LogMessages(rig.window).size();

    RunPosting(rig.context);

    std::vector<std::string> log = LogMessages(rig.window);
    log.erase(log.begin(), log.begin() + before);
    EXPECT_EQ(log, (std::vector<std::string>{"文章发布失败：二", "文章发布失败：一",
                                             "所有文章发布完成~！"}));
    EXPECT_TRUE(rig.blog.Posts().empty());
    EXPECT_EQ(rig.blog.SaveRequests().size(), c.reachable ? 2u : 0u);
  }
}

TEST(RunPosting, EmptyTableLogsOnlyTheClosingLine) {
  BlogRig rig;
  RunPosting(rig.context);
  EXPECT_EQ(LogMessages(rig.window), std::vector<std::string>{"所有文章发布完成~！"});
  EXPECT_TRUE(rig.blog.SaveRequests().empty());
}

}  // namespace
}  // namespace ferrowick::publish::testing
