// Drafts and ending login sessions on the demo blog, compared with what a
// stock emlog 6.0.0 answered: a save with "ishide" = "y" is stored hidden and
// redirected to the draft list; once a session's saves are used up, the save
// page answers with the plain login form and stores nothing, until a new login.
#include <gtest/gtest.h>

#include <string>

#include "tools/emlog_fixtures.h"

namespace ferrowick::publish::testing {
namespace {

TEST_F(DemoBlogFixture, DraftIsStoredHiddenAndRedirectedToTheDraftList) {
  BlogClient client(port_);
  const std::string token = LogInForToken(client);

  auto draft = Save(client, "草稿标题", "<p>草稿</p>", "2026-12-22 06:54:21", token, "y");
  ExpectHeadersLike("save-draft-response-headers.txt", draft);
  EXPECT_EQ(draft->body, "");
  auto published = Save(client, "发布标题", "<p>发布</p>", "2026-12-22 06:54:21", token);
  ExpectHeadersLike("save-post-response-headers.txt", published);

  const auto posts = blog_.Posts();
  ASSERT_EQ(posts.size(), 2u);
  EXPECT_TRUE(posts[0].draft);
  EXPECT_EQ(posts[0].ishide, "y");
  EXPECT_FALSE(posts[1].draft);
  EXPECT_EQ(posts[1].ishide, "");

  auto json = client.Get("/posts.json");
  ASSERT_TRUE(json);
  EXPECT_NE(json->body.find("\"content\": \"<p>草稿</p>\", \"draft\": true}"), std::string::npos)
      << json->body;
  EXPECT_NE(json->body.find("\"content\": \"<p>发布</p>\", \"draft\": false}"), std::string::npos)
      << json->body;
  auto listing = client.Get("/");
  ASSERT_TRUE(listing);
  EXPECT_NE(listing->body.find("<p class=\"meta\">category 3, 2026-12-22 06:54:21, draft</p>"),
            std::string::npos);
  EXPECT_NE(listing->body.find("<p class=\"meta\">category 3, 2026-12-22 06:54:21</p>"),
            std::string::npos);
}

TEST_F(DemoBlogFixture, OnlyIshideYMakesADraft) {
  // The blog reads "ishide" as PHP does: "" and "0" are empty, and a post
  // that asks to publish ("pubdf") is published whatever it says.
  struct Case {
    std::string name, ishide;
    bool pubdf;
    bool draft;
    std::string location;
  };
  BlogClient client(port_);
  const std::string token = LogInForToken(client);
  int n = 0;
  for (const Case& c : std::initializer_list<Case>{
           {"y", "y", false, true, "./admin_log.php?pid=draft&active_savedraft=1"},
           {"empty", "", false, false, "./admin_log.php?active_post=1"},
           {"zero", "0", false, false, "./admin_log.php?active_post=1"},
           {"n", "n", false, false, "./admin_log.php?active_post=1"},
           {"y with pubdf", "y", true, false, "./admin_log.php?active_post=1"},
       }) {
    SCOPED_TRACE(c.name);
    std::vector<std::pair<std::string, std::string>> fields = {
        {"title", "ishide " + std::to_string(++n)},
        {"postdate", "2026-12-22 06:54:21"},
        {"token", token},
        {"ishide", c.ishide}};
    if (c.pubdf) fields.emplace_back("pubdf", "发布");
    auto answer = SaveForm(client, fields);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 302);
    EXPECT_EQ(answer->get_header_value("Location"), c.location);
    ASSERT_EQ(blog_.Posts().size(), static_cast<size_t>(n));
    EXPECT_EQ(blog_.Posts().back().draft, c.draft);
  }
}

class DemoBlogSession : public DemoBlogFixture {
 protected:
  DemoBlogSession() : DemoBlogFixture(WithSessionPosts(2)) {}

  static demo_blog::Options WithSessionPosts(int n) {
    demo_blog::Options options = Options();
    options.session_posts = n;
    return options;
  }

  // The answer of a session that has ended, as the real blog gave it.
  void ExpectLoginForm(const httplib::Result& answer, const std::string& what) {
    SCOPED_TRACE(what);
    ExpectHeadersLike("save-without-session-response-headers.txt", answer);
    EXPECT_EQ(answer->body, Page("save-without-session-response.html"));
  }
};

TEST_F(DemoBlogSession, EndsAfterItsSavesAndANewLoginHasAFreshBudget) {
  BlogClient client(port_);
  std::string token = LogInForToken(client);
  // A save that is not answered with the redirect uses none of the budget.
  auto refused = Save(client, "错的", "<p>x</p>", "2026-12-22 06:54:21", "0123");
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 200);
  EXPECT_EQ(Save(client, "一", "<p>1</p>", "2026-12-22 06:54:21", token)->status, 302);
  EXPECT_EQ(Save(client, "二", "<p>2</p>", "2026-12-22 06:54:21", token, "y")->status, 302);

  ExpectLoginForm(Save(client, "三", "<p>3</p>", "2026-12-22 06:54:21", token), "save");
  ExpectLoginForm(client.Get("/admin/"), "admin start page");
  ExpectLoginForm(client.Get("/admin/write_log.php"), "write page");
  ASSERT_EQ(blog_.Posts().size(), 2u);
  EXPECT_EQ(blog_.SaveRequests().size(), 4u);

  // A new login: two more saves, then the form again.
  token = LogInForToken(client);
  EXPECT_EQ(Save(client, "三", "<p>3</p>", "2026-12-22 06:54:21", token)->status, 302);
  EXPECT_EQ(Save(client, "四", "<p>4</p>", "2026-12-22 06:54:21", token)->status, 302);
  ExpectLoginForm(Save(client, "五", "<p>5</p>", "2026-12-22 06:54:21", token), "second session");
  ASSERT_EQ(blog_.Posts().size(), 4u);
  EXPECT_EQ(blog_.Posts()[3].title, "四");
}

TEST_F(DemoBlogSession, EachLoginHasABudgetOfItsOwn) {
  BlogClient first(port_);
  BlogClient second(port_);
  const std::string first_token = LogInForToken(first);
  const std::string second_token = LogInForToken(second);
  EXPECT_EQ(Save(first, "a", "<p>a</p>", "2026-12-22 06:54:21", first_token)->status, 302);
  EXPECT_EQ(Save(first, "b", "<p>b</p>", "2026-12-22 06:54:21", first_token)->status, 302);
  ExpectLoginForm(Save(first, "c", "<p>c</p>", "2026-12-22 06:54:21", first_token), "first");
  EXPECT_EQ(Save(second, "c", "<p>c</p>", "2026-12-22 06:54:21", second_token)->status, 302);
  // A repeat is answered with the redirect too, and counts.
  EXPECT_EQ(Save(second, "c", "<p>c</p>", "2026-12-22 06:54:21", second_token)->status, 302);
  ExpectLoginForm(Save(second, "d", "<p>d</p>", "2026-12-22 06:54:21", second_token), "second");
  EXPECT_EQ(blog_.Posts().size(), 3u);
}

}  // namespace
}  // namespace ferrowick::publish::testing
