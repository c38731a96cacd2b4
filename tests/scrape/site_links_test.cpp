#include "scrape/site_links.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>

namespace ferrowick::scrape {
namespace {

TEST(LeavesSite, JoinedAddressOnAnotherHostThanThePrefix) {
  struct Case {
    std::string_view prefix, match;
    bool leaves;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"http://site.cn", "/news/1.html", false},
           {"http://site.cn", "@evil.cn:8080/news/1.html", true},  // the prefix becomes a user
           {"http://site.cn", "@evil.cn/x", true},
           {"http://site.cn:81", "@evil.cn:8080/x", true},
           {"https://site.cn", "@127.0.0.1/x", true},
           {"http://site.cn", ".evil.cn/x", true},  // a longer host name
           {"http://site.cn", "@site.cn/x", false},    // the same host written again
           {"http://site.cn", "@site.cn:9/x", true},   // the same host, another port
           {"http://site.cn", "@site.cn:80/x", false},  // the default port written out
           {"https://site.cn", "@site.cn:443/x", false},
           {"https://site.cn", "@site.cn:80/x", true},
           {"http://127.0.0.1:18800", "@127.0.0.1:18899/x", true},
           {"http://127.0.0.1:18800", "@127.0.0.1:18800/x", false},
           {"http://site.cn", "@SITE.CN/x", false},    // host names compare without case
           {"http://site.cn/list/", "2.html", false},
           {"http://site.cn", "", false},               // a rule without group
           {"http://site.cn", ":8080/x", true},         // another port, same host
           {"http://site.cn", ":80/x", false},          // the default port written out
           {"http://127.0.0.1:1", "@localhost:2/x", true},
           {"", "http://evil.cn/x", false},             // no prefix: as before
           {"", "@evil.cn/x", false},
           {"site.cn", "@evil.cn/x", false},            // a prefix that is no URL
           {"ftp://site.cn", "@evil.cn/x", false},
           {"http://site.cn", " @evil.cn/x", false},    // no URL after the join: its download fails
           {"http://site.cn:81", ".evil.cn/x", false},  // "81.evil.cn" is no port
       }) {
    SCOPED_TRACE(std::string(c.prefix) + " + " + std::string(c.match));
    EXPECT_EQ(LeavesSite(c.prefix, std::string(c.prefix) + std::string(c.match)), c.leaves);
    // The prefix parsed once answers the same.
    const SiteOrigin origin(c.prefix);
    EXPECT_EQ(origin.Leaves(std::string(c.prefix) + std::string(c.match)), c.leaves);
    EXPECT_EQ(origin.Leaves(std::string(c.prefix) + std::string(c.match)), c.leaves);
  }
}

// Another scheme of the same host is another origin.
TEST(LeavesSite, AnotherSchemeOfTheSameHostLeaves) {
  EXPECT_TRUE(LeavesSite("http://site.cn", "https://site.cn/x"));
  EXPECT_TRUE(LeavesSite("https://site.cn", "http://site.cn/x"));
  EXPECT_FALSE(LeavesSite("HTTPS://site.cn", "https://site.cn:443/x"));
}

}  // namespace
}  // namespace ferrowick::scrape
