// The COM request client against a raw recording server and a forward proxy.
#include "http/com_request.h"

#include <gtest/gtest.h>

#include <chrono>
#include <initializer_list>
#include <string>
#include <vector>

#include "http/status_texts.h"
#include "support/forward_proxy.h"
#include "support/http_server.h"
#include "support/raw_server.h"
#include "support/temp_dir.h"
#include "support/test_certificate.h"

namespace ferrowick::http {
namespace {

using text::Text;

using testing::ForwardProxy;
using testing::HttpResponse;
using testing::HttpServer;
using testing::RawConnection;
using testing::RawServer;
using testing::RecordedRequest;
using testing::TempDir;
using testing::TestCertificate;
using Names = std::vector<std::string>;

// The User-Agent expected on the wire when the header text brings none of its own.
constexpr std::string_view kUserAgent = "Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)";

// Runs one request against a server that answers "ok" and returns what the
// server received.
RecordedRequest Sent(const ComRequestOptions& options, std::string_view path = "/") {
  // A server per call keeps the recordings apart, so the first request is the one just sent.
  RawServer server(RawServer::Reply(HttpResponse(200, "OK", {}, "ok")));
  const ComResponse response = ComRequest(server.Url(path), options);
  EXPECT_EQ(response.status_code, 200);
  const std::vector<RecordedRequest> requests = server.Requests();
  EXPECT_EQ(requests.size(), 1u);
  return requests.empty() ? RecordedRequest() : requests[0];
}

// The names a request carries, without the two HTTP/1.1 itself needs.
Names OwnNames(const RecordedRequest& request) {
  Names names;
  for (const std::string& name : request.HeaderNames()) {
    if (name != "Host" && name != "Content-Length") names.push_back(name);
  }
  return names;
}

TEST(ComRequestWire, PostWithDefaultsSendsTheFiveLinesInOrder) {
  RawServer server(RawServer::Reply(HttpResponse(200, "OK", {}, "ok")));
  const std::string url = server.Url("/admin/save_log.php?action=add");
  const ComResponse response = ComRequest(url, {.method = kPost, .post_text = "a=1"});
  EXPECT_EQ(response.status_code, 200);
  EXPECT_EQ(response.body, "ok");
  ASSERT_EQ(server.Requests().size(), 1u);
  const RecordedRequest request = server.Requests()[0];
  EXPECT_EQ(request.request_line, "POST /admin/save_log.php?action=add HTTP/1.1");
  EXPECT_EQ(OwnNames(request),
            (Names{"Accept", "Referer", "Accept-Language", "User-Agent", "Content-Type"}));
  EXPECT_EQ(request.Header("Accept"), "*/*");
  EXPECT_EQ(request.Header("Referer"), url);
  EXPECT_EQ(request.Header("Accept-Language"), "zh-cn");
  EXPECT_EQ(request.Header("User-Agent"), kUserAgent);
  EXPECT_EQ(request.Header("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(request.body, "a=1");
}

// A name already set is matched without regard to case: x-a: 3 takes over the value of X-A but
// keeps its place and, with normalising off, its first spelling. With normalising on, user-agent
// goes out as User-Agent. An empty value takes the header out again.
TEST(ComRequestWire, HeaderTextRules) {
  struct Case {
    std::string_view name;
    ComRequestOptions options;
    Names want;
  };
  const std::initializer_list<Case> cases = {
      {"a GET never gets Content-Type", {}, {"Accept", "Referer", "Accept-Language", "User-Agent"}},
      {"own user-agent in lower case keeps its place and value",
       {.header_text = "user-agent: mine"},
       {"User-Agent", "Accept", "Referer", "Accept-Language"}},
      {"one line without CR LF, defaults off",
       {.header_text = " X-One :  1 ", .default_headers = false},
       {"X-One"}},
      {"Connection: keep-alive is skipped, a line without colon sets nothing",
       {.header_text = "Connection: keep-alive\r\nnoise\r\nX-B: 2", .default_headers = false},
       {"X-B"}},
      {"a later line of the same name replaces the earlier in place",
       {.header_text = "X-A: 1\r\nX-B: 2\r\nx-a: 3",
        .default_headers = false,
        .normalize_headers = false},
       {"X-A", "X-B"}},
      {"an empty value removes the header",
       {.header_text = "X-A: 1\r\nX-B: 2\r\nX-A:", .default_headers = false},
       {"X-B"}},
      {"nothing at all", {.default_headers = false}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(OwnNames(Sent(c.options)), c.want);
  }
  // The table compares names alone; these three check the values: the caller's own agent wins over
  // the default, outer spaces go, and the later of two equal names counts.
  EXPECT_EQ(Sent({.header_text = "user-agent: mine"}).Header("User-Agent"), "mine");
  EXPECT_EQ(Sent({.header_text = " X-One :  1 ", .default_headers = false}).Header("X-One"), "1");
  EXPECT_EQ(Sent({.header_text = "X-A: 1\r\nx-a: 3", .default_headers = false}).Header("X-A"), "3");
}

TEST(ComRequestWire, HeaderLinesAndTheCookieTextTakeTheOneTrim) {
  // Trim takes full-width spaces (A1 A1) off both ends as well as ASCII ones,
  // for a header's name and value as for each collected cookie.
  const RecordedRequest one_line =
      Sent({.header_text = "\xA1\xA1X-W\xA1\xA1: \xA1\xA1w \xA1\xA1", .default_headers = false});
  EXPECT_EQ(OwnNames(one_line), (Names{"X-W"}));
  EXPECT_EQ(one_line.Header("X-W"), "w");
  // Trimming comes before the keep-alive check, so full-width spaces do not hide the line from the
  // rule that skips it.
  EXPECT_EQ(OwnNames(Sent({.header_text = "Connection:\xA1\xA1keep-alive\r\nX-B: 2",
                           .default_headers = false})),
            (Names{"X-B"}));
  // The literal is split because a hex escape takes in every hex digit after it: written in one
  // piece, the a of a=1 would become part of the escape.
  Text cookies =
      "\xA1\xA1"
      "a=1 ";
  EXPECT_EQ(Sent({.cookie_text = &cookies, .default_headers = false}).Header("Cookie"), "a=1");
}

TEST(ComRequestWire, MethodNumbersOutsideTheTableSendGet) {
  // The casts pass numbers with no method of their own, which fall back to GET; kDelete then shows
  // that a listed method still goes out under its own name.
  for (int method : {9, -1, 8}) {
    SCOPED_TRACE(method);
    EXPECT_EQ(Sent({.method = static_cast<Method>(method)}).request_line, "GET / HTTP/1.1");
  }
  EXPECT_EQ(Sent({.method = kDelete}).request_line, "DELETE / HTTP/1.1");
}

TEST(ComRequestWire, PostTextGoesAsUtf8AndPostBytesWin) {
  // "中文" in GBK is D6 D0 CE C4; on the wire it is UTF-8.
  EXPECT_EQ(Sent({.method = kPost, .post_text = "t=\xD6\xD0\xCE\xC4"}).body,
            "t=\xE4\xB8\xAD\xE6\x96\x87");
  // Length 3 keeps the closing NUL. These bytes go out as they are, with no conversion to UTF-8,
  // and post_text is ignored when both are set.
  const std::string bytes("\xD6\xD0\0", 3);
  EXPECT_EQ(Sent({.method = kPost, .post_text = "ignored", .post_bytes = bytes}).body, bytes);
}

TEST(ComRequestWire, CookieTextIsCleanedAndSentFirst) {
  // The caller's string is both input and output: the request sends the cleaned text and also
  // writes it back, so the Cookie: prefix is gone afterwards.
  Text cookies = "Cookie: a=1";
  const RecordedRequest request = Sent({.cookie_text = &cookies});
  EXPECT_EQ(request.Header("Cookie"), "a=1");
  EXPECT_EQ(OwnNames(request).front(), "Cookie");
  EXPECT_EQ(cookies.find("Cookie:"), std::string::npos);
  EXPECT_EQ(cookies, "a=1");

  Text empty;
  EXPECT_EQ(Sent({.cookie_text = &empty}).Header("Cookie"), "");
  // No cookie text given: no Cookie line, no merge.
  EXPECT_EQ(Sent({}).Header("Cookie"), "");
}

TEST(ComRequestResponse, CollectsCookiesAndHeadersWithoutTheStatusLine) {
  RawServer server(RawServer::Reply(HttpResponse(
      200, "OK", {"Set-Cookie: a=1; path=/", "Set-Cookie: b=2", "set-cookie: c=3"}, "x")));
  Text cookies = "b=0; z=9";
  // Without cookie_text and merging, the result holds just the cookies of this answer, with
  // attributes such as path cut off. The lower-case set-cookie line appears in returned_headers
  // but adds no cookie.
  ComResponse response = ComRequest(server.Url(), {.merge_cookies = false});
  EXPECT_EQ(response.returned_cookies, "a=1; b=2");
  EXPECT_EQ(
      response.returned_headers,
      "Set-Cookie: a=1; path=/\r\nSet-Cookie: b=2\r\nset-cookie: c=3\r\nContent-Length: 1\r\n\r\n");
  response = ComRequest(server.Url(), {.cookie_text = &cookies});
  // The answer's cookies come first and replace old ones of the same name, so b=0 gives way to
  // b=2; z=9, which the server did not mention, is kept behind them.
  EXPECT_EQ(cookies, "a=1; b=2; z=9");
  EXPECT_EQ(response.returned_cookies, cookies);
}

TEST(ComRequestResponse, NoRedirectReturnsThe302) {
  RawServer server([](const RecordedRequest& request, RawConnection& connection) {
    if (request.request_line.starts_with("GET /login")) {
      connection.Send(HttpResponse(302, "Found", {"Location: /admin/", "Set-Cookie: sid=7"}, "go"));
    } else {
      connection.Send(HttpResponse(200, "OK", {}, "admin page"));
    }
  });
  // With no_redirect the 302 comes back with its own body and cookie. The default call below
  // follows Location to /admin/, which the handler answers from its second branch.
  ComResponse response = ComRequest(server.Url("/login"), {.no_redirect = true});
  EXPECT_EQ(response.status_code, 302);
  EXPECT_EQ(response.body, "go");
  EXPECT_EQ(response.returned_cookies, "sid=7");
  response = ComRequest(server.Url("/login"));
  EXPECT_EQ(response.status_code, 200);
  EXPECT_EQ(response.body, "admin page");
}

TEST(ComRequestResponse, UnreachableServerGivesStatusZeroAndKeepsTheCookies) {
  Text cookies = "sid=1; x=2;";
  ComResponse response;
  {
    // This server accepts the connection and closes it without an answer. The response is declared
    // outside the block, so it can be checked after the server is gone.
    RawServer closed([](const RecordedRequest&, RawConnection& connection) { connection.Close(); });
    response = ComRequest(closed.Url(), {.cookie_text = &cookies});
  }
  EXPECT_EQ(response.status_code, 0);
  EXPECT_EQ(response.body, "");
  EXPECT_EQ(response.returned_headers, "");
  // A failed exchange still tidies the cookie text: the closing semicolon goes, and the known
  // cookies are kept and reported.
  EXPECT_EQ(cookies, "sid=1; x=2");
  EXPECT_EQ(response.returned_cookies, "sid=1; x=2");

  // An empty address, an unsupported scheme and a closed port end in status 0 rather than an
  // exception. The last address expects nothing to listen on port 1.
  for (std::string_view bad :
       {"", "file:///etc/passwd", "ftp://127.0.0.1/", "http://127.0.0.1:1/"}) {
    SCOPED_TRACE(bad);
    response = ComRequest(bad);
    EXPECT_EQ(response.status_code, 0);
    EXPECT_EQ(response.returned_headers, "");
    EXPECT_EQ(response.returned_cookies, "");
  }
}

TEST(ComRequestResponse, FailureTextSaysWhyNoAnswerCame) {
  RawServer answers(RawServer::Reply(HttpResponse(200, "OK", {}, "x")));
  RawServer hangs_up([](const RecordedRequest&, RawConnection& connection) { connection.Close(); });
  RawServer breaks_off([](const RecordedRequest&, RawConnection& connection) {
    // Announces 100 bytes, sends 4 and hangs up, so the headers arrive complete and the failure
    // falls into reading the body.
    connection.Send(HttpResponse(200, "OK", {"Content-Length: 100"}) + "part");
    connection.Close();
  });
  struct Case {
    std::string name, url;
    std::optional<Text> want;
  };
  // The text tells how far the exchange got: address rejected, no connection, connected but no
  // answer, or answer begun but cut short. A complete answer leaves failure_text unset.
  for (const Case& c : std::initializer_list<Case>{
           {"answer", answers.Url(), std::nullopt},
           {"closed port", "http://127.0.0.1:1/", Text(status::kSendFailed)},
           {"empty URL", "", Text(status::kBadUrl)},
           {"other scheme", "file:///etc/passwd", Text(status::kBadUrl)},
           {"no answer", hangs_up.Url(), Text(status::kNoResponse)},
           {"broken body", breaks_off.Url(), Text(status::kReadFailed)},
       }) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ComRequest(c.url).failure_text, c.want);
  }
}

TEST(ComRequestResponse, StalledServerEndsAtTheTimeout) {
  RawServer server(
      [](const RecordedRequest&, RawConnection& connection) { connection.Sleep(60000); });
  const ComResponse response = ComRequest(server.Url(), {.timeout_seconds = 1});
  EXPECT_EQ(response.status_code, 0);
  EXPECT_EQ(response.body, "");
}

TEST(ComRequestResponse, BrokenBodyIsAFailedExchange) {
  RawServer server([](const RecordedRequest&, RawConnection& connection) {
    connection.Send(HttpResponse(200, "OK", {"Content-Length: 100", "Set-Cookie: a=1"}) + "part");
    connection.Close();
  });
  // A status line with 200 and a Set-Cookie did arrive, yet the incomplete body discards the lot:
  // the caller sees neither the partial text nor the cookie.
  const ComResponse response = ComRequest(server.Url());
  EXPECT_EQ(response.status_code, 0);
  EXPECT_EQ(response.body, "");
  EXPECT_EQ(response.returned_cookies, "");
}

TEST(ComRequestProxy, ProxyCredentialsGoAsOneBasicLineToTheProxyOnly) {
  RawServer origin(RawServer::Reply(HttpResponse(200, "OK", {}, "through")));
  ForwardProxy proxy;
  const ComResponse response = ComRequest(
      origin.Url("/x"), {.proxy = proxy.HostPort(), .proxy_user = "pu", .proxy_password = "pw"});
  EXPECT_EQ(response.status_code, 200);
  EXPECT_EQ(response.body, "through");
  ASSERT_EQ(proxy.Requests().size(), 1u);
  const RecordedRequest at_proxy = proxy.Requests()[0];
  // A request through a proxy carries the full address in its request line instead of the path
  // alone, so the proxy knows where to send it.
  EXPECT_EQ(at_proxy.request_line, "GET " + origin.Url("/x") + " HTTP/1.1");
  // Header gives a single value and would not reveal a second line of the same name, so the names
  // are counted.
  int lines = 0;
  for (const std::string& name : at_proxy.HeaderNames()) lines += name == "Proxy-Authorization";
  EXPECT_EQ(lines, 1);
  // Base64 of pu:pw, user and password joined by a colon as Basic authentication requires.
  EXPECT_EQ(at_proxy.Header("Proxy-Authorization"), "Basic cHU6cHc=");
  ASSERT_EQ(origin.Requests().size(), 1u);
  EXPECT_EQ(origin.Requests()[0].Header("Proxy-Authorization"), "");
}

TEST(ComRequestLimits, FifteenSecondsByDefaultAndTheObjectsOwnForMinusOne) {
  struct Case {
    std::optional<int> timeout;
    long connect_ms, receive_ms;
  };
  // A positive number of seconds sets both limits, 40 giving 40000 ms. No value, 0 and -2 fall
  // back to 15 seconds, while -1 is a case of its own with 60 seconds to connect and 30 to
  // receive.
  for (const Case& c : std::initializer_list<Case>{{std::nullopt, 15000, 15000},
                                                   {0, 15000, 15000},
                                                   {-2, 15000, 15000},
                                                   {1, 1000, 1000},
                                                   {40, 40000, 40000},
                                                   {-1, 60000, 30000}}) {
    SCOPED_TRACE(c.timeout.value_or(999));
    const ComLimits limits = ComRequestLimits(c.timeout);
    EXPECT_EQ(limits.connect_ms, c.connect_ms);
    EXPECT_EQ(limits.receive_ms, c.receive_ms);
  }
}

TEST(ComRequestTls, VerifiesTheServerCertificate) {
  TempDir folder;
  const TestCertificate certificate = testing::MakeTestCertificate(folder.path().string());
  HttpServer server(certificate.cert_file, certificate.key_file);
  server.server().Post("/save", [](const httplib::Request& request, httplib::Response& response) {
    response.set_content("saved " + request.body, "text/plain");
  });
  ASSERT_TRUE(server.Start());
  // The certificate is not yet trusted, so the POST ends in status 0. The same request succeeds
  // once the certificate is trusted, which pins the failure on verification.
  EXPECT_EQ(ComRequest(server.Url("/save"), {.method = kPost, .post_text = "a"}).status_code, 0);
  transport::SetTrustedCertificates(certificate.cert_file);
  const ComResponse response = ComRequest(server.Url("/save"), {.method = kPost, .post_text = "a"});
  // The trust setting is not part of the request, so it is put back before the checks to keep it
  // from reaching later tests.
  transport::SetTrustedCertificates("");
  EXPECT_EQ(response.status_code, 200);
  EXPECT_EQ(response.body, "saved a");
}

TEST(ComRequestObject, ARequestObjectServesSeveralCallsOverOneConnection) {
  RawServer server(RawServer::Reply(HttpResponse(200, "OK", {}, "again")));
  RequestObject object;
  for (int i = 0; i < 3; ++i) {
    const ComResponse response = ComRequest(server.Url(), {.request_object = &object});
    EXPECT_EQ(response.body, "again");
  }
  // Three requests over one connection show that the object keeps the connection open between
  // calls.
  EXPECT_EQ(server.Requests().size(), 3u);
  EXPECT_EQ(server.connections(), 1);
}

TEST(ComRequestObject, AReusedConnectionStillEndsAtTheTimeout) {
  RawServer server([](const RecordedRequest& request, RawConnection& connection) {
    if (request.request_line.starts_with("GET /stall")) {
      connection.Sleep(60000);
    } else {
      connection.Send(HttpResponse(200, "OK", {}, "first"));
    }
  });
  RequestObject object;
  EXPECT_EQ(ComRequest(server.Url("/"), {.request_object = &object}).body, "first");
  const auto start = std::chrono::steady_clock::now();
  const ComResponse response =
      ComRequest(server.Url("/stall"), {.timeout_seconds = 1, .request_object = &object});
  EXPECT_EQ(response.status_code, 0);
  // Still one connection: the stalled request went over the one the first call opened and was not
  // tried again on a new one.
  EXPECT_EQ(server.connections(), 1);
  // Not a speed check: only that the limit, not a multiple of it, ended the wait.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
}

}  // namespace
}  // namespace ferrowick::http
