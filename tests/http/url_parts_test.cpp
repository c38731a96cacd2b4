/*
 * Checks how a URL is split into the parts needed for a request, and which URLs are refused.
 * Accepted ones are compared field by field with a table; refused ones must give an empty
 * optional.
 */
#include "http/url_parts.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>

namespace ferrowick::http {
namespace {

TEST(SplitUrl, TakesHostPortAndObjectName) {
  struct Case {
    std::string_view url;
    bool secure;
    std::string_view host;
    int port;
    // The path with its query, and the whole URL as sent: user info and fragment are gone, the
    // scheme is in lower case, and a port the URL did not name is not added.
    std::string_view object_name, wire_url;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"http://h:81/a?b=1", false, "h", 81, "/a?b=1", "http://h:81/a?b=1"},
           {"https://h", true, "h", 443, "/", "https://h/"},
           {"http://h/", false, "h", 80, "/", "http://h/"},
           {"HTTP://H/x", false, "H", 80, "/x", "http://H/x"},
           {"http://u:secret@h/p#frag", false, "h", 80, "/p", "http://h/p"},
           {"http://127.0.0.1:8080/a/b.html", false, "127.0.0.1", 8080, "/a/b.html",
            "http://127.0.0.1:8080/a/b.html"},
           // "中" in GBK is D6 D0; it goes out as UTF-8 E4 B8 AD, escaped.
           {"http://h/\xD6\xD0?q=\xD6\xD0", false, "h", 80, "/%E4%B8%AD?q=%E4%B8%AD",
            "http://h/%E4%B8%AD?q=%E4%B8%AD"}}) {
    SCOPED_TRACE(c.url);
    const std::optional<UrlParts> parts = SplitUrl(c.url);
    // Must stop the test on failure, because the lines below dereference parts.
    ASSERT_TRUE(parts.has_value());
    EXPECT_EQ(parts->secure, c.secure);
    EXPECT_EQ(parts->host, c.host);
    EXPECT_EQ(parts->port, c.port);
    EXPECT_EQ(parts->object_name, c.object_name);
    EXPECT_EQ(parts->wire_url, c.wire_url);
  }
}

TEST(SplitUrl, RefusesEverythingButHttpAndHttps) {
  for (std::string_view url :
       {"", "ftp://h/file", "file:///etc/passwd", "javascript:alert(1)", "gopher://h/", "h/path",
        "//h/path", "http://", "http://h/a b", "http://h/a\x01", "http://h/\r\nX: y",
        "http://h:99999/", "mailto:a@h"}) {
    SCOPED_TRACE(url);
    EXPECT_FALSE(SplitUrl(url).has_value());
  }
  EXPECT_FALSE(SplitUrl(std::string_view("http://h/\0x", 11)).has_value());
}

}  // namespace
}  // namespace ferrowick::http
