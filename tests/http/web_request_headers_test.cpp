// What the Web request puts on the wire: request line, header lines in order,
// body bytes, as a raw server on loopback records them.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "http/web_request.h"
#include "support/raw_server.h"

namespace ferrowick::http {
namespace {

using text::Text;

using testing::HttpResponse;
using testing::RawServer;
using testing::RecordedRequest;
using Names = std::vector<std::string>;

// The table in BlockSteps spells this text out again, so a change of the default has to be made in
// both places.
constexpr std::string_view kUserAgent =
    "Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; WOW64; Trident/5.0)";

// Runs one request against a server that answers "ok" and returns what the
// server received.
RecordedRequest Sent(const WebRequestOptions& options, std::string_view path = "/") {
  // The server lives for this one call. The requests are read after WebRequest has returned, so
  // the exchange is over and the record is complete.
  RawServer server(RawServer::Reply(HttpResponse(200, "OK", {}, "ok")));
  const WebResponse response = WebRequest(server.Url(path), options);
  EXPECT_EQ(response.status_text, "200 OK");
  const std::vector<RecordedRequest> requests = server.Requests();
  // A fatal ASSERT works only in functions that return void. This check therefore lets the
  // function go on, and the return below hands back an empty record when nothing was received, so
  // the caller's comparisons fail without reading past the end.
  EXPECT_EQ(requests.size(), 1u);
  return requests.empty() ? RecordedRequest() : requests[0];
}

TEST(WebRequestWire, GetCarriesExactlyTheDefaultHeadersInOrder) {
  const RecordedRequest request = Sent({}, "/page?x=1");
  EXPECT_EQ(request.request_line, "GET /page?x=1 HTTP/1.1");
  // Comparing the whole list in order also catches a header that should not be there. Host is not
  // part of the block that BuildWebRequestHeaders makes; it is added when the request is sent.
  EXPECT_EQ(request.HeaderNames(), (Names{"Host", "User-Agent", "Accept", "Accept-Encoding",
                                          "Accept-Language", "Cache-Control"}));
  EXPECT_EQ(request.Header("User-Agent"), kUserAgent);
  EXPECT_EQ(request.Header("Accept"), "text/html, application/xhtml+xml, */*");
  EXPECT_EQ(request.Header("Accept-Encoding"), "gbk, GB2312");
  EXPECT_EQ(request.Header("Accept-Language"), "zh-cn");
  EXPECT_EQ(request.Header("Cache-Control"), "no-cache");
  EXPECT_TRUE(request.body.empty());
}

// For a POST, Content-Type takes its place between Accept-Language and Cache-Control, and
// Content-Length follows the whole block. The full list of names also proves that no Expect line
// was sent.
TEST(WebRequestWire, PostGetsFormContentTypeAndTheBodyWithoutExpect) {
  const RecordedRequest request = Sent({.method = kPost, .post_text = "a=1&b=%D6%D0"});
  EXPECT_EQ(request.request_line, "POST / HTTP/1.1");
  EXPECT_EQ(request.HeaderNames(),
            (Names{"Host", "User-Agent", "Accept", "Accept-Encoding", "Accept-Language",
                   "Content-Type", "Cache-Control", "Content-Length"}));
  EXPECT_EQ(request.Header("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(request.body, "a=1&b=%D6%D0");
}

TEST(WebRequestWire, LargePostGoesWithoutExpectAndArrivesWhole) {
  // The size is 3 MiB, so this body cannot pass as a small one. An Expect line would make the
  // client wait for the server's go-ahead before it sends the body.
  const std::string body(3 * 1024 * 1024, 'b');
  const RecordedRequest request = Sent({.method = kPost, .post_text = body});
  EXPECT_EQ(request.Header("Expect"), "");
  EXPECT_EQ(request.Header("Content-Length"), std::to_string(body.size()));
  // A plain comparison inside EXPECT_TRUE keeps a failure from printing megabytes of body, as
  // EXPECT_EQ would.
  EXPECT_TRUE(request.body == body);
  // The recorder keeps the exact bytes: head, blank line, body.
  std::string head = request.request_line + "\r\n";
  // The head is built again from the parsed lines. If it matches the raw bytes, the recorder has
  // dropped, changed or reordered nothing.
  for (const std::string& line : request.header_lines) head += line + "\r\n";
  EXPECT_TRUE(request.raw == head + "\r\n" + body);
}

TEST(WebRequestWire, PostBytesWinOverPostTextAndKeepZeroBytes) {
  // The length must be given because the literal holds zero bytes: without it the string would end
  // at the first one and be empty.
  const std::string bytes("\x00\x01z\x00", 4);
  const RecordedRequest request = Sent({.method = kPost, .post_text = "text", .post_bytes = bytes});
  EXPECT_EQ(request.body, bytes);
  EXPECT_EQ(request.Header("Content-Length"), "4");
  // Empty post bytes leave the post text in force.
  EXPECT_EQ(Sent({.method = kPost, .post_text = "text", .post_bytes = ""}).body, "text");
}

// Numbers without a verb of their own, here 8, 9 and -1, do not fail but go out as GET.
TEST(WebRequestWire, MethodNumberSelectsTheVerb) {
  struct Case {
    Method method;
    std::string_view verb;
  };
  for (const Case& c : std::initializer_list<Case>{{kGet, "GET"},
                                                   {kPost, "POST"},
                                                   {kHead, "HEAD"},
                                                   {kPut, "PUT"},
                                                   {kOptions, "OPTIONS"},
                                                   {kDelete, "DELETE"},
                                                   {kTrace, "TRACE"},
                                                   {static_cast<Method>(8), "GET"},
                                                   {static_cast<Method>(9), "GET"},
                                                   {static_cast<Method>(-1), "GET"}}) {
    SCOPED_TRACE(c.method);
    const RecordedRequest request = Sent({.method = c.method});
    EXPECT_EQ(request.request_line, std::string(c.verb) + " / HTTP/1.1");
    // Content-Type is a POST default only.
    EXPECT_EQ(request.Header("Content-Type").empty(), c.method != kPost);
  }
}

// Lines of the caller's header text come first after Host, and then the defaults that the text
// does not already seem to contain. The X-Accept row shows both: it stands before User-Agent, and
// because "Accept" occurs within it, the default Accept is left out.
TEST(WebRequestWire, HeaderTextRules) {
  struct Case {
    std::string_view name;
    WebRequestOptions options;
    Names want;
  };
  // The array behind this list lives as long as the variable does, so the loop below can read it.
  const std::initializer_list<Case> cases = {
      {"own user-agent in lower case suppresses the default and is normalised",
       {.header_text = "user-agent: mine"},
       {"Host", "User-Agent", "Accept", "Accept-Encoding", "Accept-Language", "Cache-Control"}},
      {"X-Accept suppresses Accept: the presence test is a substring test",
       {.header_text = "X-Accept: y"},
       {"Host", "X-Accept", "User-Agent", "Accept-Encoding", "Accept-Language", "Cache-Control"}},
      {"Connection: keep-alive is removed",
       {.header_text = "Connection: keep-alive"},
       {"Host", "User-Agent", "Accept", "Accept-Encoding", "Accept-Language", "Cache-Control"}},
      {"Connection: close stays",
       {.header_text = "Connection: close", .default_headers = false},
       {"Host", "Connection"}},
      {"defaults off, no header text and no cookie: nothing is added",
       {.default_headers = false},
       {"Host"}},
      {"normalising off sends the names as written",
       {.header_text = "x-lower: 1", .default_headers = false, .normalize_headers = false},
       {"Host", "x-lower"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Sent(c.options).HeaderNames(), c.want);
  }
  // Normalising changes the header's name and leaves its value alone: "mine" keeps its small
  // letter.
  EXPECT_EQ(Sent({.header_text = "user-agent: mine"}).Header("User-Agent"), "mine");
}

TEST(WebRequestWire, CookieTextBecomesTheCookieLine) {
  Text plain = "a=1";
  RecordedRequest request = Sent({.cookie_text = &plain, .default_headers = false});
  EXPECT_EQ(request.HeaderNames(), (Names{"Host", "Cookie"}));
  EXPECT_EQ(request.Header("Cookie"), "a=1");
  // With the defaults, the Cookie line comes last.
  request = Sent({.cookie_text = &plain});
  EXPECT_EQ(request.HeaderNames().back(), "Cookie");

  // A cookie text that already begins with "Cookie: " is used as the whole line, so the prefix is
  // not doubled.
  Text whole_line = "Cookie: a=1";
  request = Sent({.cookie_text = &whole_line, .default_headers = false});
  EXPECT_EQ(request.header_lines.back(), "Cookie: a=1");

  // A Cookie line of the header text wins; the cookie text is not added.
  Text unused = "b=2";
  request = Sent({.cookie_text = &unused, .header_text = "cookie: z=9"});
  std::vector<std::string> cookie_lines;
  for (const std::string& line : request.header_lines) {
    // rfind with position 0 tests whether the line starts with "Cookie". It is case-sensitive,
    // which is enough here because normalising is on and has turned "cookie" into "Cookie".
    if (line.rfind("Cookie", 0) == 0) cookie_lines.push_back(line);
  }
  EXPECT_EQ(cookie_lines, Names{"Cookie: z=9"});
}

// The value is the Base64 form of "u:p", which is "dTpw". With either half missing, no
// Authorization line is sent at all.
TEST(WebRequestWire, BasicCredentialsNeedBothUserAndPassword) {
  EXPECT_EQ(Sent({.user_name = "u", .password = "p"}).Header("Authorization"), "Basic dTpw");
  EXPECT_EQ(Sent({.user_name = "u"}).Header("Authorization"), "");
  EXPECT_EQ(Sent({.password = "p"}).Header("Authorization"), "");
}

TEST(WebRequestWire, CredentialsInsideTheUrlAreNotUsed) {
  RawServer server(RawServer::Reply(HttpResponse(200, "OK")));
  std::string url = server.Url("/x#fragment");
  url.insert(7, "user:secret@");
  const WebResponse response = WebRequest(url);
  EXPECT_EQ(response.status_text, "200 OK");
  ASSERT_EQ(server.Requests().size(), 1u);
  EXPECT_EQ(server.Requests()[0].request_line, "GET /x HTTP/1.1");
  EXPECT_EQ(server.Requests()[0].Header("Authorization"), "");
}

// Path and query are read as GBK, turned into UTF-8 and then escaped byte by byte. The two bytes
// D6 D0 become the three bytes E4 B8 AD and so %E4%B8%AD; CE C4 becomes %E6%96%87.
TEST(WebRequestWire, PathsOutsideAsciiGoAsEscapedUtf8) {
  // "中文" in GBK.
  EXPECT_EQ(Sent({}, "/\xD6\xD0?q=\xCE\xC4").request_line, "GET /%E4%B8%AD?q=%E6%96%87 HTTP/1.1");
}

// A server may take a bare line feed for a line end and would then see X-Injected as a header of
// its own. The empty request list shows that the refusal comes before anything is sent.
TEST(WebRequestWire, HeaderLineWithABareLineFeedIsRefused) {
  RawServer server(RawServer::Reply(HttpResponse(200, "OK")));
  const WebResponse response = WebRequest(
      server.Url(), {.header_text = "X-A: 1\nX-Injected: 2", .normalize_headers = false});
  // Just the number is compared, so the wording after it may change. With no status text, value_or
  // gives an empty string and the check fails without throwing.
  EXPECT_EQ(response.status_text.value_or("").substr(0, 3), "710");
  EXPECT_TRUE(server.Requests().empty());
}

// These rows pin the exact line ends of the block. A lone cookie gets a CRLF before and after it,
// and unnormalised text ends in a CRLF, while normalised text does not. "Connection: keep-alive"
// goes when another line follows it but stays when it is the whole text. Normalising raises the
// first letter of each part of a name, so content-type becomes Content-Type, but it lowers
// nothing: COOKIE stays COOKIE. That name still counts as a Cookie line and keeps the cookie text
// out.
TEST(BuildWebRequestHeaders, BlockSteps) {
  struct Case {
    Method method;
    std::string_view header_text, cookie_text;
    bool defaults, normalize;
    std::string_view want;
  };
  for (const Case& c : std::initializer_list<Case>{
           {kGet, "", "", false, true, ""},
           {kGet, "", "a=1", false, true, "\r\nCookie: a=1\r\n"},
           {kGet, "", "Cookie: a=1", false, true, "\r\nCookie: a=1\r\n"},
           {kGet, "x: 1", "", false, false, "x: 1\r\n"},
           {kGet, "x: 1", "", false, true, "X: 1"},
           {kGet, "Host: a\r\nConnection: keep-alive\r\nX: 1", "", false, true, "Host: a\r\nX: 1"},
           {kGet, "Connection: keep-alive", "", false, true, "Connection: keep-alive"},
           {kPost, "content-type: text/plain", "", true, true,
            "Content-Type: text/plain\r\nUser-Agent: Mozilla/5.0 (compatible; MSIE 9.0; Windows "
            "NT 6.1; WOW64; Trident/5.0)\r\nAccept: text/html, application/xhtml+xml, */*\r\n"
            "Accept-Encoding: gbk, GB2312\r\nAccept-Language: zh-cn\r\nCache-Control: no-cache"},
           {kGet, "COOKIE: z=9", "a=1", false, true, "COOKIE: z=9"}}) {
    SCOPED_TRACE(std::string(c.header_text) + " / " + std::string(c.cookie_text));
    EXPECT_EQ(
        BuildWebRequestHeaders(c.method, c.header_text, c.cookie_text, c.defaults, c.normalize),
        c.want);
  }
}

}  // namespace
}  // namespace ferrowick::http
