// The demo blog's answers compared with what a stock emlog 6.0.0 served for
// the same requests (the captured pages under the emlog fixtures folder):
// bodies byte for byte once the values that differ on every run are masked,
// and the header lines the real blog sent, with their values.
#include <gtest/gtest.h>

#include <string>

#include "tools/emlog_fixtures.h"

namespace ferrowick::publish::testing {
namespace {

TEST_F(DemoBlogFixture, FailedLoginAnswersWithTheAlertInItsOwnPage) {
  BlogClient client(port_);
  auto answer = client.Post("/admin/index.php?action=login", "user=admin&pw=wrong",
                            "application/x-www-form-urlencoded");
  ExpectHeadersLike("login-failed-post-response-headers.txt", answer);
  EXPECT_EQ(answer->body, Page("login-failed-admin-page.html"));

  // The alert is not kept for the next page.
  auto admin = client.Get("/admin/");
  ASSERT_TRUE(admin);
  EXPECT_EQ(admin->status, 200);
  EXPECT_EQ(admin->body, Page("admin-page-get-after-failed-login.html"));
}

TEST_F(DemoBlogFixture, LoginAndWritePageAnswerLikeTheBlog) {
  BlogClient client(port_);
  auto login = client.Post("/admin/index.php?action=login", "user=admin&pw=right+password",
                           "application/x-www-form-urlencoded");
  ExpectHeadersLike("login-post-response-headers.txt", login);
  EXPECT_EQ(login->body, "");

  auto write = client.Get("/admin/write_log.php");
  ExpectHeadersLike("write_log-first-get-response-headers.txt", write);
  EXPECT_EQ(Mask(write->body), Page("write_log.html"));
  // The token of the page is the value of the token cookie it set.
  const std::string token = client.Cookie("EM_TOKENCOOKIE_");
  EXPECT_EQ(token.size(), 32u);
  EXPECT_NE(write->body.find("id=\"token\" value=\"" + token + "\""), std::string::npos);
}

TEST_F(DemoBlogFixture, SaveAnswersLikeTheBlog) {
  BlogClient client(port_);
  LogIn(client);
  client.Get("/admin/write_log.php");
  const std::string token = client.Cookie("EM_TOKENCOOKIE_");

  auto saved = Save(client, "标题", "<p>正文</p>", "2026-12-22 06:54:21", token);
  ExpectHeadersLike("save-post-response-headers.txt", saved);
  EXPECT_EQ(saved->body, "");

  auto wrong_token = Save(client, "错的", "<p>x</p>", "2026-12-22 06:54:21", "0123");
  ExpectHeadersLike("save-wrong-token-response-headers.txt", wrong_token);
  EXPECT_EQ(wrong_token->body, Fixture("save-wrong-token-response.html"));

  auto empty_date = Save(client, "空日期测试", "<p>empty postdate</p>", "", token);
  ASSERT_TRUE(empty_date);
  EXPECT_EQ(empty_date->status, 200);
  EXPECT_EQ(empty_date->body, Fixture("save-empty-postdate-response.html"));

  ASSERT_EQ(blog_.Posts().size(), 1u);
  EXPECT_EQ(blog_.Posts()[0].title, "标题");
}

}  // namespace
}  // namespace ferrowick::publish::testing
