// The demo blog's answers compared with what a stock emlog 6.0.0 served for
// the same requests (the captured pages under the emlog fixtures folder):
// bodies byte for byte once the values that differ on every run are masked,
// and the header lines the real blog sent, with their values.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "demo-blog/demo_blog.h"
#include "publish/demo_blog_client.h"

namespace ferrowick::publish::testing {
namespace {

constexpr char kFixtureSite[] = "http://127.0.0.1:18580";
constexpr char kBoundary[] = "----WebKitFormBoundaryFixture0001";

std::string Fixture(const std::string& name) {
  std::ifstream file(std::string(FERROWICK_EMLOG_FIXTURES) + "/" + name, std::ios::binary);
  EXPECT_TRUE(file) << "missing fixture " << name;
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// Values that are new on every run: session ids, cookie names and values,
// the form token and the write page's default publish time. (The test client
// hands header values out percent-decoded, so "%7C" may read as "|".)
std::string Mask(std::string text) {
  static const std::vector<std::pair<std::regex, std::string>> kMasks = {
      {std::regex("PHPSESSID=[0-9a-v]{26}"), "PHPSESSID=*"},
      {std::regex("EM_AUTHCOOKIE_[A-Za-z0-9]{32}=admin(%7C%7C|\\|\\|)[0-9a-f]{32}"),
       "EM_AUTHCOOKIE_*=admin%7C%7C*"},
      {std::regex("EM_TOKENCOOKIE_[0-9a-f]{32}=[0-9a-f]{32}"), "EM_TOKENCOOKIE_*=*"},
      {std::regex("id=\"token\" value=\"[0-9a-f]{32}\""), "id=\"token\" value=\"*\""},
      {std::regex(
           "id=\"postdate\" value=\"[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}\""),
       "id=\"postdate\" value=\"*\""},
  };
  for (const auto& [pattern, replacement] : kMasks) {
    text = std::regex_replace(text, pattern, replacement);
  }
  return text;
}

// The status and the header lines of a captured header block must be in the
// answer with the same values (Set-Cookie lines compared as a set, masked);
// the lines that describe the capture's server and connection are skipped.
void ExpectHeadersLike(const std::string& fixture_name, const httplib::Result& answer) {
  SCOPED_TRACE(fixture_name);
  ASSERT_TRUE(answer);
  std::istringstream block(Fixture(fixture_name));
  std::string line;
  std::getline(block, line);
  EXPECT_EQ(std::to_string(answer->status), line.substr(9, 3));
  std::vector<std::string> want_cookies;
  while (std::getline(block, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) break;
    const std::string name = line.substr(0, line.find(':'));
    const std::string value = line.substr(name.size() + 2);
    if (name == "Host" || name == "Date" || name == "Connection" || name == "X-Powered-By")
      continue;
    if (name == "Set-Cookie") {
      want_cookies.push_back(Mask(value));
    } else {
      EXPECT_EQ(answer->get_header_value(name), value) << name;
    }
  }
  std::vector<std::string> got_cookies;
  for (size_t i = 0; i < answer->get_header_value_count("Set-Cookie"); ++i) {
    got_cookies.push_back(Mask(answer->get_header_value("Set-Cookie", i)));
  }
  std::sort(want_cookies.begin(), want_cookies.end());
  std::sort(got_cookies.begin(), got_cookies.end());
  EXPECT_EQ(got_cookies, want_cookies);
}

class DemoBlogFixture : public ::testing::Test {
 protected:
  DemoBlogFixture() : blog_(Options()) { port_ = blog_.Start(0); }

  static demo_blog::Options Options() {
    demo_blog::Options options;
    options.password = "right password";
    return options;
  }

  // The captured page as the demo blog would serve it on its own address.
  std::string Page(const std::string& name) {
    return Mask(ReplaceAll(Fixture(name), kFixtureSite, blog_.SiteAddress()));
  }

  void LogIn(BlogClient& client) {
    ASSERT_EQ(client
                  .Post("/admin/index.php?action=login", "user=admin&pw=right+password",
                        "application/x-www-form-urlencoded")
                  ->status,
              302);
  }

  httplib::Result Save(BlogClient& client, const std::string& title, const std::string& content,
                       const std::string& postdate, const std::string& token) {
    return client.Post("/admin/save_log.php?action=add",
                       MultipartBody(kBoundary, {{"title", title},
                                                 {"as_logid", "-1"},
                                                 {"content", content},
                                                 {"excerpt", ""},
                                                 {"sort", "3"},
                                                 {"tag", ""},
                                                 {"postdate", postdate},
                                                 {"alias", ""},
                                                 {"password", ""},
                                                 {"allow_remark", "y"},
                                                 {"token", token},
                                                 {"ishide", ""},
                                                 {"gid", "-1"},
                                                 {"author", "1"}}),
                       std::string("multipart/form-data; boundary=") + kBoundary);
  }

  demo_blog::DemoBlog blog_;
  int port_ = 0;
};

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
