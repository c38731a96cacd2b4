// What the Web request makes of a response: status text, header block,
// cookies, location, redirects and the body, against scripted raw answers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "http/web_request.h"
#include "support/raw_server.h"

namespace ferrowick::http {
namespace {

using text::Text;

using testing::HttpResponse;
using testing::RawConnection;
using testing::RawServer;
using testing::RecordedRequest;

// A server that answers by the request's path: each route returns exact bytes.
class Routes {
 public:
  // The handler captures this, so a Routes object has to stay where it was built for as long as
  // its server runs.
  Routes()
      : server_([this](const RecordedRequest& request, RawConnection& connection) {
          const std::string line = request.request_line;
          // The path is what lies between the first and the last space. In "GET /ok HTTP/1.1"
          // these are at 3 and 7, so substr(4, 3) gives "/ok". A query would be part of it, since
          // routes are compared as whole strings.
          const std::string path =
              line.substr(line.find(' ') + 1, line.rfind(' ') - line.find(' ') - 1);
          // The first matching route wins, so adding the same path twice leaves the later answer
          // unused.
          for (const auto& [route, answer] : routes_) {
            if (route == path) {
              connection.Send(answer);
              return;
            }
          }
          connection.Send(HttpResponse(404, "Not Found", {}, "missing"));
        }) {}

  // Routes must all be added before the first request.
  void Add(std::string path, std::string answer) {
    // The handler reads routes_ without a lock while the test waits in WebRequest. Adding a route
    // at that time could move the strings the handler is reading.
    routes_.emplace_back(std::move(path), std::move(answer));
  }
  std::string Url(std::string_view path) const { return server_.Url(path); }
  std::vector<RecordedRequest> Requests() const { return server_.Requests(); }

 private:
  // Declared before server_ on purpose: members are built in this order and destroyed in reverse,
  // so the routes exist for as long as the server can call its handler.
  std::vector<std::pair<std::string, std::string>> routes_;
  RawServer server_;
};

// The status text is the status line without the HTTP version, for HTTP/1.0 as well. A 404, 418 or
// 500 is a normal result with its body, not one of the numbered failures.
TEST(WebRequestResponse, StatusTextComesFromTheStatusLineAndAnyStatusSucceeds) {
  Routes routes;
  routes.Add("/ok", HttpResponse(200, "OK", {}, "<p>hi</p>"));
  routes.Add("/teapot", HttpResponse(418, "I'm a teapot", {}, "short and stout"));
  routes.Add("/old", "HTTP/1.0 500 Internal Server Error\r\nContent-Length: 4\r\n\r\noops");
  WebResponse response = WebRequest(routes.Url("/ok"));
  EXPECT_EQ(response.status_text, "200 OK");
  EXPECT_EQ(response.text, "<p>hi</p>");
  EXPECT_EQ(response.returned_body, "<p>hi</p>");
  // The route gave no headers, so the Content-Length line comes from HttpResponse, which counted
  // the 9 bytes of the body. The returned block includes the status line and the blank line at the
  // end.
  EXPECT_EQ(response.returned_headers, "HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\n");

  response = WebRequest(routes.Url("/teapot"));
  EXPECT_EQ(response.status_text, "418 I'm a teapot");
  EXPECT_EQ(response.text, "short and stout");
  response = WebRequest(routes.Url("/old"));
  EXPECT_EQ(response.status_text, "500 Internal Server Error");
  EXPECT_EQ(response.text, "oops");
  response = WebRequest(routes.Url("/nowhere"));
  EXPECT_EQ(response.status_text, "404 Not Found");
  EXPECT_EQ(response.text, "missing");
}

TEST(WebRequestResponse, CollectsSetCookieAndLocationByTheirRules) {
  Routes routes;
  // The attributes after the first semicolon are dropped, so "a=1; path=/" counts as "a=1".
  // Set-Cookie is matched by exact letter case but Location is not: "location: /x" is accepted too
  // and then replaced by "/y".
  routes.Add("/", HttpResponse(200, "OK",
                               {"Set-Cookie: a=1; path=/", "Set-Cookie: b=2", "set-cookie: c=3",
                                "SET-COOKIE: d=4", "location: /x", "Location: /y"},
                               "body"));
  WebResponse response = WebRequest(routes.Url("/"));
  EXPECT_EQ(response.returned_cookies, "a=1; b=2");  // other letter case is not collected
  EXPECT_EQ(response.returned_location, "/y");       // the later line wins
  // Without a cookie text nothing is merged.
  Text cookies = "";
  response = WebRequest(routes.Url("/"), {.cookie_text = &cookies});
  EXPECT_EQ(response.returned_cookies, "a=1; b=2");
  EXPECT_EQ(cookies, "");
}

TEST(WebRequestResponse, MergesIntoTheCallersCookieText) {
  Routes routes;
  routes.Add("/",
             HttpResponse(200, "OK", {"Set-Cookie: a=2; HttpOnly", "Set-Cookie: old=deleted"}, ""));
  // Merging takes a=2 from the response in place of a=1 and puts it first. The value "deleted"
  // removes old, and keep=3 stays because the response does not mention it, which gives "a=2;
  // keep=3".
  Text cookies = "old=1; a=1; keep=3";
  const WebResponse response = WebRequest(routes.Url("/"), {.cookie_text = &cookies});
  EXPECT_EQ(cookies, "a=2; keep=3");
  EXPECT_EQ(response.returned_cookies, cookies);
  // The cookie text went out as it was before the merge.
  ASSERT_EQ(routes.Requests().size(), 1u);
  EXPECT_EQ(routes.Requests()[0].Header("Cookie"), "old=1; a=1; keep=3");

  Text untouched = "z=0";
  const WebResponse no_merge =
      WebRequest(routes.Url("/"), {.cookie_text = &untouched, .merge_cookies = false});
  EXPECT_EQ(untouched, "z=0");
  // Without merging, returned_cookies is just what the server set, so "old=deleted" appears as an
  // ordinary pair. With merging, the field holds the same text as the caller's cookies.
  EXPECT_EQ(no_merge.returned_cookies, "a=2; old=deleted");
}

// The cookie hop=1 and the Location lines of the two redirects must not show up in the result. The
// final response has no Location, so returned_location is absent even though redirects were
// followed.
TEST(WebRequestResponse, FollowsRedirectsAndReportsOnlyTheFinalResponse) {
  Routes routes;
  routes.Add("/start",
             HttpResponse(302, "Found", {"Location: /middle", "Set-Cookie: hop=1"}, "moved"));
  routes.Add("/middle", HttpResponse(301, "Moved Permanently", {"Location: /final"}));
  routes.Add("/final", HttpResponse(200, "OK", {"Set-Cookie: end=1"}, "final page"));
  const WebResponse response = WebRequest(routes.Url("/start"));
  EXPECT_EQ(response.status_text, "200 OK");
  EXPECT_EQ(response.text, "final page");
  EXPECT_EQ(response.returned_headers,
            "HTTP/1.1 200 OK\r\nSet-Cookie: end=1\r\nContent-Length: 10\r\n\r\n");
  EXPECT_EQ(response.returned_cookies, "end=1");
  EXPECT_FALSE(response.returned_location.has_value());
  EXPECT_EQ(routes.Requests().size(), 3u);
}

TEST(WebRequestResponse, NoRedirectReturnsTheRedirectItself) {
  Routes routes;
  routes.Add("/start",
             HttpResponse(302, "Found", {"Location: /final", "Set-Cookie: s=1"}, "moved"));
  // This redirect has a body of zero length. It must give an empty returned_body, not an absent
  // one, because the response did arrive in full.
  routes.Add("/bare", "HTTP/1.1 302 Found\r\nLocation: /final\r\nContent-Length: 0\r\n\r\n");
  WebResponse response = WebRequest(routes.Url("/start"), {.no_redirect = true});
  EXPECT_EQ(response.status_text, "302 Found");
  EXPECT_EQ(response.returned_location, "/final");
  EXPECT_EQ(response.returned_cookies, "s=1");
  EXPECT_EQ(response.text, "moved");
  response = WebRequest(routes.Url("/bare"), {.no_redirect = true});
  EXPECT_EQ(response.status_text, "302 Found");
  EXPECT_EQ(response.returned_body, "");
  // Two requests for two calls: /final was not asked for. It has no route, so following the
  // redirect would have shown up as a 404 as well.
  EXPECT_EQ(routes.Requests().size(), 2u);
}

// A redirect to a scheme other than http is handed back as if it were the final response, with its
// own status, location and body. It is not reported as a failure.
TEST(WebRequestResponse, RedirectToAnotherSchemeIsNotFollowed) {
  Routes routes;
  routes.Add("/file", HttpResponse(302, "Found", {"Location: file:///etc/passwd"}, "no"));
  routes.Add("/ftp", HttpResponse(301, "Moved Permanently", {"Location: ftp://127.0.0.1/x"}));
  WebResponse response = WebRequest(routes.Url("/file"));
  EXPECT_EQ(response.status_text, "302 Found");
  EXPECT_EQ(response.returned_location, "file:///etc/passwd");
  EXPECT_EQ(response.text, "no");
  EXPECT_EQ(response.text.find("root:"), std::string::npos);
  response = WebRequest(routes.Url("/ftp"));
  EXPECT_EQ(response.status_text, "301 Moved Permanently");
}

TEST(WebRequestResponse, EndlessRedirectStopsAtTheTenthHop) {
  Routes routes;
  routes.Add("/loop", HttpResponse(302, "Found", {"Location: /loop"}, "again"));
  const WebResponse response = WebRequest(routes.Url("/loop"));
  EXPECT_EQ(response.status_text, "302 Found");
  EXPECT_EQ(response.text, "again");
  // The first request plus ten followed redirects make 11. The eleventh answer is again a 302, and
  // it is returned as it is, without a numbered failure.
  EXPECT_EQ(routes.Requests().size(), 11u);
}

TEST(WebRequestResponse, RedirectMethodRules) {
  Routes routes;
  routes.Add("/see-other", HttpResponse(303, "See Other", {"Location: /target"}));
  routes.Add("/temporary", HttpResponse(307, "Temporary Redirect", {"Location: /target"}));
  routes.Add("/target", HttpResponse(200, "OK", {}, "done"));
  EXPECT_EQ(WebRequest(routes.Url("/see-other"), {.method = kPost, .post_text = "a=1"}).text,
            "done");
  EXPECT_EQ(WebRequest(routes.Url("/temporary"), {.method = kPost, .post_text = "b=2"}).text,
            "done");
  // Each call leaves two records, the redirect and then its target, so the followed requests are
  // at 1 and 3.
  const std::vector<RecordedRequest> requests = routes.Requests();
  ASSERT_EQ(requests.size(), 4u);
  EXPECT_EQ(requests[1].request_line, "GET /target HTTP/1.1");  // 303: GET, no body
  EXPECT_EQ(requests[1].body, "");
  EXPECT_EQ(requests[3].request_line, "POST /target HTTP/1.1");  // 307: method and body again
  EXPECT_EQ(requests[3].body, "b=2");
}

TEST(WebRequestResponse, CookieAndCredentialsStayWithTheFirstOrigin) {
  // Built before the routes because its URL goes into the Location line. It listens on a port of
  // its own, which is enough to make it another origin although both servers are on the same
  // machine.
  RawServer other(RawServer::Reply(HttpResponse(200, "OK", {}, "elsewhere")));
  Routes routes;
  routes.Add("/", HttpResponse(302, "Found", {"Location: " + other.Url("/landing")}));
  Text cookies = "sid=secret";
  const WebResponse response =
      WebRequest(routes.Url("/"), {.cookie_text = &cookies, .user_name = "u", .password = "p"});
  EXPECT_EQ(response.text, "elsewhere");
  ASSERT_EQ(routes.Requests().size(), 1u);
  EXPECT_EQ(routes.Requests()[0].Header("Cookie"), "sid=secret");
  EXPECT_NE(routes.Requests()[0].Header("Authorization"), "");
  ASSERT_EQ(other.Requests().size(), 1u);
  EXPECT_EQ(other.Requests()[0].Header("Cookie"), "");
  EXPECT_EQ(other.Requests()[0].Header("Authorization"), "");
  // The redirected request still carries the ordinary default headers; what is held back is the
  // cookie and the credentials.
  EXPECT_EQ(other.Requests()[0].Header("User-Agent").empty(), false);
}

TEST(WebRequestResponse, BodyWithAZeroByteAndALargeBody) {
  // The length is given because the literal contains a zero byte: without it the string would end
  // after "ab".
  const std::string with_zero("ab\0cd", 5);
  const std::string large(20 * 1024 * 1024, 'x');
  Routes routes;
  routes.Add("/zero", HttpResponse(200, "OK", {}, with_zero));
  routes.Add("/large", HttpResponse(200, "OK", {}, large));
  WebResponse response = WebRequest(routes.Url("/zero"));
  EXPECT_EQ(response.returned_body, with_zero);
  EXPECT_EQ(response.text, "ab");  // Text ends at the zero byte
  response = WebRequest(routes.Url("/large"));
  EXPECT_EQ(response.status_text, "200 OK");
  // This has to be an ASSERT, since the lines below dereference the optional. The size is compared
  // first for a readable failure, and the content with a plain ==, so that a mismatch does not
  // print 20 MiB.
  ASSERT_TRUE(response.returned_body.has_value());
  EXPECT_EQ(response.returned_body->size(), large.size());
  EXPECT_TRUE(*response.returned_body == large);
}

// The chunks are "abc" with size 3 and "de" with size 2, and size 0 ends the body, so the joined
// text is "abcde" without any size lines. The other body is marked as gzip but is not, so getting
// it back unchanged shows that no decoding was tried.
TEST(WebRequestResponse, ChunkedBodyIsJoinedAndContentCodingLeftAlone) {
  Routes routes;
  routes.Add(
      "/chunked",
      "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n2\r\nde\r\n0\r\n\r\n");
  routes.Add("/coded", HttpResponse(200, "OK", {"Content-Encoding: gzip"}, "not really gzip"));
  EXPECT_EQ(WebRequest(routes.Url("/chunked")).text, "abcde");
  EXPECT_EQ(WebRequest(routes.Url("/coded")).returned_body, "not really gzip");
}

TEST(WebRequestResponse, InterimContinueIsNotPartOfTheHeaderBlock) {
  Routes routes;
  // Both responses go out in one piece. The client has to skip the 100 block and go on to the 201,
  // whose status and headers are the ones reported.
  routes.Add("/", "HTTP/1.1 100 Continue\r\n\r\n" + HttpResponse(201, "Created", {}, "made"));
  const WebResponse response = WebRequest(routes.Url("/"), {.method = kPost, .post_text = "x"});
  EXPECT_EQ(response.status_text, "201 Created");
  EXPECT_EQ(response.returned_headers, "HTTP/1.1 201 Created\r\nContent-Length: 4\r\n\r\n");
}

}  // namespace
}  // namespace ferrowick::http
