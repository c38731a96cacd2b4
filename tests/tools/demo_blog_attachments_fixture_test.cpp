// The demo blog's attachment upload, list and files compared with what a
// stock emlog 6.0.0 served for the same requests: the captured requests are
// sent again byte for byte (their bodies and Content-Types), on the blog's
// clock of the capture, and the answers must match the captured ones (list
// pages byte for byte once the site, the tokens and the cookies are masked).
#include <gtest/gtest.h>

#include <atomic>
#include <regex>
#include <string>

#include "tools/emlog_fixtures.h"

namespace ferrowick::publish::testing {
namespace {

// A captured request: its target, Content-Type and body.
struct Captured {
  std::string target;
  std::string content_type;
  std::string body;
};

Captured CapturedRequest(const std::string& name) {
  const std::string raw = Fixture(name + "-request.txt");
  const std::size_t head_end = raw.find("\r\n\r\n");
  const std::string head = raw.substr(0, head_end);
  Captured captured;
  const std::size_t space = head.find(' ');
  captured.target = head.substr(space + 1, head.find(' ', space + 1) - space - 1);
  const std::size_t type = head.find("\r\nContent-Type: ");
  if (type != std::string::npos) {
    const std::size_t from = type + 16;
    captured.content_type = head.substr(from, head.find("\r\n", from) - from);
  }
  captured.body = head_end == std::string::npos ? "" : raw.substr(head_end + 4);
  return captured;
}

// The tokens of the list's delete links are new on every run.
std::string MaskTokens(const std::string& page) {
  static const std::regex kToken("'attachment', '[0-9a-f]{32}'");
  return std::regex_replace(page, kToken, "'attachment', '*'");
}

class DemoBlogAttachments : public DemoBlogFixture {
 protected:
  DemoBlogAttachments() : DemoBlogFixture(ClockedOptions(&now_)) {}

  static demo_blog::Options ClockedOptions(std::atomic<long long>* now) {
    demo_blog::Options options = Options();
    options.clock = [now] { return now->load(); };
    return options;
  }

  httplib::Result Send(BlogClient& client, const std::string& name) {
    const Captured captured = CapturedRequest(name);
    return client.Post(captured.target, captured.body, captured.content_type);
  }

  // The list as the captures asked for it: with the login cookies alone.
  httplib::Result ListWithoutTokenCookie(BlogClient& client) {
    for (auto it = client.cookies().begin(); it != client.cookies().end();) {
      it = it->first.rfind("EM_TOKENCOOKIE_", 0) == 0 ? client.cookies().erase(it) : ++it;
    }
    return client.Get("/admin/attachment.php?action=attlib&logid=0");
  }

  std::string ListPage(const std::string& name) {
    return MaskTokens(ReplaceAll(Fixture(name), kFixtureSite, blog_.SiteAddress()));
  }

  std::atomic<long long> now_{1798842249};
};

TEST_F(DemoBlogAttachments, UploadsAndTheListAnswerLikeTheBlog) {
  BlogClient client(port_);
  LogIn(client);

  auto png = Send(client, "upload-png");
  ExpectHeadersLike("upload-png-response-headers.txt", png);
  EXPECT_EQ(png->body, "");
  now_ = 1798842261;
  // The Flash upload's body (its auth field names the captured install's
  // cookie, so here the login cookies go with it).
  auto multi_b = Send(client, "upload_multi-flash");
  ExpectHeadersLike("upload_multi-flash-response-headers.txt", multi_b);
  EXPECT_EQ(multi_b->body, "");
  auto multi_c = Send(client, "upload_multi-cookie");
  ExpectHeadersLike("upload_multi-cookie-response-headers.txt", multi_c);
  EXPECT_EQ(multi_c->body, "");

  // The captures' first list: the three files (the Flash one stored through
  // the login cookies here), a new token cookie for each item.
  auto list = ListWithoutTokenCookie(client);
  ExpectHeadersLike("attlib-logid0-response-headers.txt", list);
  EXPECT_EQ(MaskTokens(list->body), ListPage("attlib-logid0-response.html"));

  // A stored file is served at its address, without login.
  BlogClient anyone(port_);
  auto fetched = anyone.Get("/content/uploadfile/202701/32d31798842249.png");
  ExpectHeadersLike("fetch-uploaded-png-response-headers.txt", fetched);
  EXPECT_EQ(fetched->body, Fixture("fetch-uploaded-png-response.png"));

  now_ = 1798842284;
  for (const char* name : {"upload-thumbnail", "upload-two-same-name", "upload-field-not-array",
                           "upload-field-file"}) {
    auto answer = Send(client, name);
    ExpectHeadersLike(std::string(name) + "-response-headers.txt", answer);
    EXPECT_EQ(answer->body, "") << name;
  }
  auto after = ListWithoutTokenCookie(client);
  ExpectHeadersLike("attlib-logid0-after-thumbnail-response-headers.txt", after);
  EXPECT_EQ(MaskTokens(after->body), ListPage("attlib-logid0-after-thumbnail-response.html"));
  // Two files of one name in one second: one address, the second file's bytes.
  const auto stored = blog_.Attachments();
  ASSERT_EQ(stored.size(), 6u);
  EXPECT_EQ(stored[4].path, stored[5].path);
  auto same = anyone.Get("/" + stored[4].path);
  ASSERT_TRUE(same);
  EXPECT_EQ(same->body, stored[5].bytes);
}

TEST_F(DemoBlogAttachments, RefusalsAnswerLikeTheBlog) {
  BlogClient client(port_);
  LogIn(client);
  struct Case {
    const char* name;
    const char* body_file;  // nullptr: an empty body
  };
  for (const Case& c :
       {Case{"upload-webp", "upload-webp-response.html"},
        Case{"upload-php", "upload-php-response.html"}, Case{"upload_multi-webp", nullptr},
        Case{"upload-fake-png", nullptr}, Case{"upload_multi-field-file", nullptr},
        Case{"upload-three-parts-one-refused", "upload-three-parts-one-refused-response.html"}}) {
    SCOPED_TRACE(c.name);
    auto answer = Send(client, c.name);
    ExpectHeadersLike(std::string(c.name) + "-response-headers.txt", answer);
    EXPECT_EQ(answer->body, c.body_file ? Fixture(c.body_file) : std::string());
  }
  // Of the three parts, the one before the refused file stays stored.
  ASSERT_EQ(blog_.Attachments().size(), 1u);
  EXPECT_EQ(blog_.Attachments()[0].filename, "first.png");

  // logid -1: the database refuses the row; the file stays on disk.
  now_ = 1798842313;
  auto minus1 = Send(client, "upload-logid-minus1");
  ExpectHeadersLike("upload-logid-minus1-response-headers.txt", minus1);
  EXPECT_EQ(minus1->body, Fixture("upload-logid-minus1-response.html"));
  EXPECT_EQ(blog_.Attachments().size(), 1u);
  auto orphan = client.Get("/content/uploadfile/202701/cff51798842313.png");
  ASSERT_TRUE(orphan);
  EXPECT_EQ(orphan->status, 200);

  // Over PHP's 2 MB upload limit: the captured file is a.png padded with
  // zero bytes to 2 098 176 bytes (its request is not kept with the fixtures).
  const Captured png = CapturedRequest("upload-png");
  const std::string boundary = png.content_type.substr(png.content_type.find('=') + 1);
  const std::string head = "--" + boundary + "\r\n";
  const std::size_t file_start = png.body.find("\r\n\r\n") + 4;
  std::string a_png = png.body.substr(file_start, png.body.rfind("\r\n--" + boundary) - file_start);
  ASSERT_EQ(a_png.size(), 83u);
  auto padded = [&](std::size_t size, const std::string& name) {
    std::string file = a_png;
    file.resize(size, '\0');
    return head + "Content-Disposition: form-data; name=\"attach[]\"; filename=\"" + name +
           "\"\r\nContent-Type: image/png\r\n\r\n" + file + "\r\n--" + boundary + "--\r\n";
  };
  auto oversize = client.Post("/admin/attachment.php?action=upload&logid=0",
                              padded(2098176, "oversize.png"), png.content_type);
  ExpectHeadersLike("upload-oversize-response-headers.txt", oversize);
  EXPECT_EQ(oversize->body, Fixture("upload-oversize-response.html"));
  // Over the 8 MB request limit: the blog sees no file and answers as for a success.
  auto over_post_max = client.Post("/admin/attachment.php?action=upload&logid=0",
                                   padded(9437184, "oversize-9mb.png"), png.content_type);
  ExpectHeadersLike("upload-over-post-max-response-headers.txt", over_post_max);
  EXPECT_EQ(blog_.Attachments().size(), 1u);

  // Without the login: the login form, nothing stored.
  BlogClient stranger(port_);
  auto without = Send(stranger, "upload-without-login");
  ExpectHeadersLike("upload-without-login-response-headers.txt", without);
  EXPECT_EQ(without->body, Page("upload-without-login-response.html"));
  EXPECT_EQ(blog_.Attachments().size(), 1u);
}

}  // namespace
}  // namespace ferrowick::publish::testing
