// The posting run reading what the blog answered, with the save page's
// answers served byte for byte as a real emlog 6.0.0 sent them: the log's
// reason line, the status column, drafts, and an expired session that stops
// the run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "publish/fixture_blog.h"
#include "publish/posting.h"
#include "publish/publish_rig.h"
#include "support/raw_server.h"

namespace ferrowick::publish::testing {
namespace {

// A memory window and a session pointed at `site`, with the rows given
// (UTF-8 titles, contents "<p>" + title + "</p>").
struct AnswerRig {
  AnswerRig(const std::string& site, std::initializer_list<std::string> titles) {
    session.SetSite(site);
    session.SetToken("8a2edeac4c5dad4c8917ab7f4115975f");
    session.SetCookies("PHPSESSID=2bgfb7afolrsl27pbt23uai93n");
    for (const std::string& title : titles) {
      const int row = window.AppendRow(ui::Table::kResults);
      window.SetCell(ui::Table::kResults, row, 0, std::to_string(row + 1));
      window.SetCell(ui::Table::kResults, row, 1, T(title));
      window.SetCell(ui::Table::kResults, row, 2, T("<p>" + title + "</p>"));
    }
    context = {.window = &window, .session = &session};
  }

  std::vector<std::string> Statuses() {
    std::vector<std::string> statuses;
    for (int row = 0; row < window.RowCount(ui::Table::kResults); ++row) {
      statuses.push_back(U(window.Cell(ui::Table::kResults, row, ui::kResultsStatusColumn)));
    }
    return statuses;
  }

  MemoryWindow window;
  Session session;
  PublishContext context;
};

TEST(RunPostingAnswers, EachOutcomeShowsInTheLogAndTheStatusColumn) {
  const std::string sql_error =
      "SQL语句执行错误: SELECT gid FROM emlog_blog WHERE title='表情😀测试' and "
      "date='1797907800' LIMIT 1 Illegal mix of collations (utf8mb4_general_ci,IMPLICIT) and "
      "(utf8mb3_general_ci,COERCIBLE) for operation '='";
  struct Case {
    std::string name;
    std::string answer;
    bool draft;
    std::vector<std::string> want_log;
    std::string want_status;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"saved", SavedAnswer(), false, {"正在发布：表情😀测试"}, "已发布"},
           {"saved as a draft", DraftSavedAnswer(), true, {"正在发布：表情😀测试"}, "草稿"},
           // Drafts asked for, but the blog sent the browser to the post list:
           // the post is published, and the column says so.
           {"published though drafts were asked for",
            SavedAnswer(),
            true,
            {"正在发布：表情😀测试"},
            "已发布"},
           {"a draft answer without drafts",
            DraftSavedAnswer(),
            false,
            {"正在发布：表情😀测试"},
            "已发布"},
           {"the token error",
            WrongTokenAnswer(),
            false,
            {"文章发布失败：表情😀测试", "权限不足，token error"},
            "失败：权限不足，token error"},
           {"the SQL error box",
            FourByteUtf8Answer(),
            false,
            {"文章发布失败：表情😀测试", sql_error},
            "失败：" + sql_error},
           {"a 500 without a page",
            ferrowick::testing::HttpResponse(500, "Internal Server Error",
                                             {"Content-Type: text/plain", "Connection: close"},
                                             "Internal Server Error"),
            false,
            {"文章发布失败：表情😀测试", "500"},
            "失败：500"},
           {"a 404 with a page of its own",
            ferrowick::testing::HttpResponse(404, "Not Found",
                                             {"Content-Type: text/html", "Connection: close"},
                                             "<html><body><h1>Not Found</h1></body></html>"),
            false,
            {"文章发布失败：表情😀测试", "404"},
            "失败：404"},
       }) {
    SCOPED_TRACE(c.name);
    FixtureBlog blog({c.answer});
    AnswerRig rig(blog.SiteAddress(), {"表情😀测试"});
    rig.context.rules.drafts = c.draft;

    RunPosting(rig.context);

    std::vector<std::string> want_log = c.want_log;
    want_log.push_back("所有文章发布完成~！");
    EXPECT_EQ(LogMessages(rig.window), want_log);
    EXPECT_EQ(rig.Statuses(), std::vector<std::string>{c.want_status});
    // The scraped text stays in the table as it was.
    EXPECT_EQ(U(rig.window.Cell(ui::Table::kResults, 0, 1)), "表情😀测试");
    EXPECT_EQ(U(rig.window.Cell(ui::Table::kResults, 0, 2)), "<p>表情😀测试</p>");
    ASSERT_EQ(blog.Requests().size(), 1u);
    const std::string body = blog.Requests()[0].body;
    EXPECT_NE(body.find("\r\n\r\n表情&#x1F600;测试\r\n"), std::string::npos);
    EXPECT_NE(body.find(c.draft ? "name=\"ishide\"\r\n\r\ny\r\n" : "name=\"ishide\"\r\n\r\n\r\n"),
              std::string::npos);
  }
}

TEST(RunPostingAnswers, ABlogThatCannotBeReachedGivesTheTransportsReason) {
  AnswerRig rig("http://127.0.0.1:" + std::to_string(ClosedPort()), {"一", "二"});
  RunPosting(rig.context);
  EXPECT_EQ(LogMessages(rig.window),
            (std::vector<std::string>{"文章发布失败：二", "711 发送请求失败!", "文章发布失败：一",
                                      "711 发送请求失败!", "所有文章发布完成~！"}));
  EXPECT_EQ(rig.Statuses(),
            (std::vector<std::string>{"失败：711 发送请求失败!", "失败：711 发送请求失败!"}));
}

TEST(RunPostingAnswers, TheLoginFormStopsTheRunAndEveryRemainingRowIsFailed) {
  // The first post is saved; the second is answered with the login form; the
  // blog would save the rest again, but they must not be sent.
  FixtureBlog blog({SavedAnswer(), WithoutSessionAnswer(), SavedAnswer()});
  AnswerRig rig(blog.SiteAddress(), {"一", "二", "三", "四"});

  RunPosting(rig.context);

  EXPECT_EQ(blog.Requests().size(), 2u);
  EXPECT_EQ(
      LogMessages(rig.window),
      (std::vector<std::string>{"正在发布：四", "文章发布失败：三", "登录已失效，请重新登录",
                                "文章发布失败：二", "文章发布失败：一", "所有文章发布完成~！"}));
  const std::string expired = "失败：登录已失效，请重新登录";
  EXPECT_EQ(rig.Statuses(), (std::vector<std::string>{expired, expired, expired, "已发布"}));
}

TEST(RunPostingAnswers, DraftsAreReadOnceForTheWholeRun) {
  FixtureBlog blog({DraftSavedAnswer()});
  AnswerRig rig(blog.SiteAddress(), {"一", "二"});
  rig.context.rules.drafts = true;
  RunPosting(rig.context);
  EXPECT_EQ(rig.Statuses(), (std::vector<std::string>{"草稿", "草稿"}));
  for (const auto& request : blog.Requests()) {
    EXPECT_NE(request.body.find("name=\"ishide\"\r\n\r\ny\r\n"), std::string::npos);
  }
}

}  // namespace
}  // namespace ferrowick::publish::testing
