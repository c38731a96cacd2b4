// Posting runs to the demo blog in emlog pro mode with the history store in
// a temporary run directory: every answer recorded, a post the blog took
// known to 跳过已发布 on the next run, a refused one sent again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "account/rule_form.h"
#include "demo-blog/demo_blog.h"
#include "history/history_openers.h"
#include "history/history_store.h"
#include "history/internal/sqlite_statement.h"
#include "publish/pro/pro_posting.h"
#include "support/memory_window.h"
#include "support/temp_dir.h"
#include "text/codecs.h"
#include "text/slicing.h"
#include "ui/blog_kind.h"

namespace ferrowick::history {
namespace {

using testing::MemoryWindow;
using testing::TempDir;
using text::Text;

constexpr char kKey[] = "0123456789abcdef0123456789abcdef";

Text T(std::string_view utf8) { return text::Utf8ToText(utf8); }

std::vector<std::string> LogMessages(MemoryWindow& window) {
  std::vector<std::string> messages;
  for (const Text& line : text::Split(window.LogText(), "\r\n")) {
    const std::string utf8 = text::TextToUtf8(line);
    messages.push_back(utf8.substr(utf8.find("] ") + 2));
  }
  return messages;
}

// One window of the program on `run_dir`, set to emlog pro with `key`,
// posting the rows given (UTF-8 titles, each with a content of its own).
struct ProInstance {
  ProInstance(const std::filesystem::path& run_dir, demo_blog::DemoBlog& blog,
              const std::vector<std::string>& titles, const std::string& key = kKey) {
    session.SetSite(blog.SiteAddress());
    window.SetChoiceIndex(ui::kChoiceBlogKind, static_cast<int>(ui::BlogKind::kEmlogPro));
    window.SetFieldText(ui::kFieldPassword, key);
    window.SetChecked(ui::kCheckSkipPosted, true);
    for (const std::string& title : titles) {
      const int row = window.AppendRow(ui::Table::kResults);
      window.SetCell(ui::Table::kResults, row, 1, T(title));
      window.SetCell(ui::Table::kResults, row, 2, T("<p>" + title + "</p>"));
    }
    context = {.window = &window, .session = &session, .open_history = PostingHistoryIn(run_dir)};
  }
  // The posting's rules are the window's at the click, as the program takes them.
  void Post() {
    context.rules = ferrowick::account::ReadRulesFrom(window);
    publish::pro::RunProPosting(context);
  }

  MemoryWindow window;
  publish::Session session;
  publish::PublishContext context;
};

demo_blog::Options ProBlog() {
  demo_blog::Options options;
  options.pro = true;
  options.api_key = kKey;
  options.demo_article = false;
  return options;
}

std::vector<std::string> PostedTitles(demo_blog::DemoBlog& blog) {
  std::vector<std::string> titles;
  for (const auto& post : blog.Posts()) titles.push_back(post.title);
  return titles;
}

// The status column of the posts table, in the order recorded.
std::vector<int> RecordedStatuses(const std::filesystem::path& run_dir) {
  HistoryStore store(run_dir);
  std::vector<int> statuses;
  internal::Statement query(store.connection(), "SELECT status FROM posts ORDER BY rowid");
  while (query.Step()) statuses.push_back(static_cast<int>(query.Integer(0)));
  return statuses;
}

TEST(ProHistoryRuns, ASecondRunPostsNothingTheBlogAlreadyTook) {
  TempDir dir;
  demo_blog::DemoBlog blog(ProBlog());
  ASSERT_GT(blog.Start(0), 0);
  {
    ProInstance first(dir.path(), blog, {"甲", "乙"});
    first.Post();
  }
  EXPECT_EQ(PostedTitles(blog), (std::vector<std::string>{"乙", "甲"}));
  EXPECT_EQ(RecordedStatuses(dir.path()), (std::vector<int>{302, 302}));

  ProInstance second(dir.path(), blog, {"甲", "乙", "丙"});
  second.Post();
  EXPECT_EQ(PostedTitles(blog), (std::vector<std::string>{"乙", "甲", "丙"}));
  EXPECT_EQ(LogMessages(second.window),
            (std::vector<std::string>{"正在发布：丙", "已发布，跳过：乙", "已发布，跳过：甲",
                                      "所有文章发布完成~！"}));
  int article_posts = 0;
  for (const auto& request : blog.ApiRequests()) article_posts += request.api == "article_post";
  EXPECT_EQ(article_posts, 3);

  // With the box off every row is sent again, as without a history.
  ProInstance third(dir.path(), blog, {"甲"});
  third.window.SetChecked(ui::kCheckSkipPosted, false);
  third.Post();
  EXPECT_EQ(PostedTitles(blog).size(), 4u);
}

TEST(ProHistoryRuns, ARefusedPostIsRecordedWithItsStatusAndSentAgain) {
  TempDir dir;
  demo_blog::DemoBlog blog(ProBlog());
  ASSERT_GT(blog.Start(0), 0);
  {
    ProInstance refused(dir.path(), blog, {"甲"}, "ffffffffffffffffffffffffffffffff");
    refused.Post();
  }
  EXPECT_TRUE(blog.Posts().empty());
  EXPECT_EQ(RecordedStatuses(dir.path()), (std::vector<int>{401}));

  ProInstance again(dir.path(), blog, {"甲"});
  again.Post();
  EXPECT_EQ(PostedTitles(blog), (std::vector<std::string>{"甲"}));
  EXPECT_EQ(RecordedStatuses(dir.path()), (std::vector<int>{401, 302}));
}

}  // namespace
}  // namespace ferrowick::history
