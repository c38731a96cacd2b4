// The pages a stock emlog 6.0.0 served (the captured files under the emlog
// fixtures folder) and how the demo blog tests compare answers with them:
// bodies byte for byte once the values that differ on every run are masked,
// and the header lines the real blog sent, with their values. The fixture
// class starts a demo blog and saves posts the way the blog's write page does.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "demo-blog/demo_blog.h"
#include "tools/demo_blog_client.h"

namespace ferrowick::publish::testing {

constexpr char kFixtureSite[] = "http://127.0.0.1:18580";
constexpr char kFormBoundary[] = "----WebKitFormBoundaryFixture0001";

inline std::string Fixture(const std::string& name) {
  std::ifstream file(std::string(FERROWICK_EMLOG_FIXTURES) + "/" + name, std::ios::binary);
  EXPECT_TRUE(file) << "missing fixture " << name;
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

inline std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// Values that are new on every run: session ids, cookie names and values,
// the form token and the write page's default publish time. (The test client
// hands header values out percent-decoded, so "%7C" may read as "|".)
inline std::string Mask(std::string text) {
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
inline void ExpectHeadersLike(const std::string& fixture_name, const httplib::Result& answer) {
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
  DemoBlogFixture() : DemoBlogFixture(Options()) {}
  explicit DemoBlogFixture(demo_blog::Options options) : blog_(std::move(options)) {
    port_ = blog_.Start(0);
  }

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

  // Logs in, opens the write page and gives the form token it handed out.
  std::string LogInForToken(BlogClient& client) {
    LogIn(client);
    client.Get("/admin/write_log.php");
    return client.Cookie("EM_TOKENCOOKIE_");
  }

  httplib::Result Save(BlogClient& client, const std::string& title, const std::string& content,
                       const std::string& postdate, const std::string& token,
                       const std::string& ishide = "") {
    return SaveForm(client, {{"title", title},
                             {"content", content},
                             {"postdate", postdate},
                             {"token", token},
                             {"ishide", ishide}});
  }

  // The write page's form as a browser posts it, with the fields named in
  // `values` set to theirs and the others as the write page fills them; a
  // name the form does not have is added at the end.
  httplib::Result SaveForm(BlogClient& client,
                           const std::vector<std::pair<std::string, std::string>>& values) {
    std::vector<std::pair<std::string, std::string>> fields = {
        {"title", ""}, {"as_logid", "-1"}, {"content", ""}, {"excerpt", ""},  {"sort", "3"},
        {"tag", ""},   {"postdate", ""},   {"alias", ""},   {"password", ""}, {"allow_remark", "y"},
        {"token", ""}, {"ishide", ""},     {"gid", "-1"},   {"author", "1"}};
    for (const auto& [name, value] : values) {
      auto field = std::find_if(fields.begin(), fields.end(),
                                [&](const auto& field) { return field.first == name; });
      if (field == fields.end()) {
        fields.emplace_back(name, value);
      } else {
        field->second = value;
      }
    }
    std::string body;
    for (const auto& [name, value] : fields) {
      body += std::string("--") + kFormBoundary + "\r\n";
      body += "Content-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value + "\r\n";
    }
    body += std::string("--") + kFormBoundary + "--\r\n";
    return client.Post("/admin/save_log.php?action=add", body,
                       std::string("multipart/form-data; boundary=") + kFormBoundary);
  }

  demo_blog::DemoBlog blog_;
  int port_ = 0;
};

}  // namespace ferrowick::publish::testing
