// Every way a Web request can fail, each with its numbered status text and
// nothing else written.
#include <gtest/gtest.h>

#include <sys/socket.h>

#include <string>

#include "http/status_texts.h"
#include "http/web_request.h"
#include "support/raw_server.h"

namespace ferrowick::http {
namespace {

using text::Text;

using testing::HttpResponse;
using testing::RawConnection;
using testing::RawServer;
using testing::RecordedRequest;

// True when nothing but the status text was written.
void ExpectOnlyStatus(const WebResponse& response, std::string_view status_text) {
  EXPECT_EQ(response.status_text, Text(status_text));
  EXPECT_EQ(response.text, "");
  // The optional fields must be absent, not merely empty: an answered request with a zero-length
  // body gives returned_body an empty string, and that would fail here.
  EXPECT_FALSE(response.returned_cookies.has_value());
  EXPECT_FALSE(response.returned_headers.has_value());
  EXPECT_FALSE(response.returned_location.has_value());
  EXPECT_FALSE(response.returned_body.has_value());
}

// A port nobody listens on: bound, never listening, so connecting is refused.
class RefusedPort {
 public:
  // The port stays taken for as long as this object holds the socket, so a test must keep the
  // object alive until its request has returned.
  RefusedPort() : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    // The braces zero the whole address, so sin_port is 0 and the system picks a free port in
    // bind.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    // getsockname reads the buffer size from length before it writes, so length must be set first.
    // The call then overwrites address with the port the system picked.
    socklen_t length = sizeof(address);
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
    // The port comes back in network byte order, and Url() prints it as a decimal number, so it
    // has to be converted to host order.
    port_ = ntohs(address.sin_port);
  }
  ~RefusedPort() { ::close(fd_); }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

 private:
  int fd_;
  int port_ = 0;
};

// The list covers an empty URL, schemes other than http, a space, control bytes, a missing scheme
// and a missing host. Each request also carries a cookie text, to show that a refused URL leaves
// the caller's cookies as they were.
TEST(WebRequestFailure, BadUrlsGive701) {
  for (std::string_view url : {"", "ftp://127.0.0.1/x", "file:///etc/passwd", "javascript:alert(1)",
                               "http://127.0.0.1/a b", "http://127.0.0.1/\x7f", "http://h/\x01",
                               "127.0.0.1/no-scheme", "http://"}) {
    SCOPED_TRACE(url);
    // Made anew for each URL, so a change caused by one of them cannot carry over into the check
    // of the next.
    Text cookies = "keep=1";
    ExpectOnlyStatus(WebRequest(url, {.cookie_text = &cookies}), status::kBadUrl);
    EXPECT_EQ(cookies, "keep=1");
  }
}

// The origin is up and would answer 200. The 702 and the empty request list together show that a
// proxy of an unsupported kind ends the request and does not make it go to the origin directly.
TEST(WebRequestFailure, ProxyOfAnotherKindGives702) {
  RawServer origin(RawServer::Reply(HttpResponse(200, "OK")));
  ExpectOnlyStatus(WebRequest(origin.Url(), {.proxy = "socks5://127.0.0.1:1080"}),
                   status::kSessionFailed);
  EXPECT_TRUE(origin.Requests().empty());
}

// A positive number of seconds is multiplied by 1000, so 5 gives 5000. Zero, a negative number and
// no value at all fall back to 30000.
TEST(WebRequestLimitMs, SecondsOrThirtySeconds) {
  EXPECT_EQ(WebRequestLimitMs(5), 5000);
  EXPECT_EQ(WebRequestLimitMs(-1), 30000);
  EXPECT_EQ(WebRequestLimitMs(0), 30000);
  EXPECT_EQ(WebRequestLimitMs(std::nullopt), 30000);
}

// Two causes share this status: a refused connection and a host name that does not resolve. The
// .invalid domain is reserved, so no real host can have that name.
TEST(WebRequestFailure, UnreachableServersGive711) {
  RefusedPort refused;
  ExpectOnlyStatus(WebRequest(refused.Url()), status::kSendFailed);
  ExpectOnlyStatus(WebRequest("http://no-such-host.invalid/", {.timeout_seconds = 2}),
                   status::kSendFailed);
}

// The handler is given the recorded request, so the request has been read before the connection
// closes. That is what separates 712 from the 711 of a server that cannot be reached.
TEST(WebRequestFailure, ServerThatClosesWithoutAnAnswerGives712) {
  RawServer server([](const RecordedRequest&, RawConnection& connection) { connection.Close(); });
  ExpectOnlyStatus(WebRequest(server.Url()), status::kNoResponse);
  EXPECT_EQ(server.Requests().size(), 1u);  // the request did go out
}

TEST(WebRequestFailure, StalledServerGives712AfterTheReceiveLimit) {
  // The handler is set to stay silent for 60 seconds, so it is the one-second limit that ends the
  // wait and not the server.
  RawServer server(
      [](const RecordedRequest&, RawConnection& connection) { connection.Sleep(60000); });
  ExpectOnlyStatus(WebRequest(server.Url(), {.timeout_seconds = 1}), status::kNoResponse);
}

TEST(WebRequestFailure, HalfAHeaderBlockGives712) {
  RawServer server([](const RecordedRequest&, RawConnection& connection) {
    // The break comes inside a header name, before the blank line that ends the block. A 200
    // status line has arrived by then, but an unfinished block counts as no response, and none of
    // it is reported.
    connection.Send("HTTP/1.1 200 OK\r\nContent-Le");
    connection.Close();
  });
  ExpectOnlyStatus(WebRequest(server.Url()), status::kNoResponse);
}

// The head is complete here, so everything taken from it is kept, and the cookie merge into the
// caller's text still happens. The server promises 1000 bytes and sends the 7 of "partial", which
// is why the status is 713 although the status line said 200.
TEST(WebRequestFailure, BodyThatBreaksOffKeeps713AndWhatArrived) {
  RawServer server([](const RecordedRequest&, RawConnection& connection) {
    connection.Send("HTTP/1.1 200 OK\r\nSet-Cookie: a=1\r\nContent-Length: 1000\r\n\r\npartial");
    connection.Close();
  });
  Text cookies = "b=2";
  const WebResponse response = WebRequest(server.Url(), {.cookie_text = &cookies});
  EXPECT_EQ(response.status_text, Text(status::kReadFailed));
  EXPECT_EQ(response.returned_body, "partial");
  EXPECT_EQ(response.text, "partial");
  EXPECT_EQ(response.returned_headers,
            "HTTP/1.1 200 OK\r\nSet-Cookie: a=1\r\nContent-Length: 1000\r\n\r\n");
  EXPECT_EQ(response.returned_cookies, "a=1; b=2");
  EXPECT_EQ(cookies, "a=1; b=2");
}

// The same one-second limit that gives 712 before the head gives 713 once the head is in. The 5 of
// 10 promised bytes that came before the stall are still returned.
TEST(WebRequestFailure, StallInsideTheBodyGives713) {
  RawServer server([](const RecordedRequest&, RawConnection& connection) {
    connection.Send(HttpResponse(200, "OK", {"Content-Length: 10"}) + "12345");
    connection.Sleep(60000);
  });
  const WebResponse response = WebRequest(server.Url(), {.timeout_seconds = 1});
  EXPECT_EQ(response.status_text, Text(status::kReadFailed));
  EXPECT_EQ(response.returned_body, "12345");
}

TEST(WebRequestFailure, TrickleThatKeepsArrivingIsNotCut) {
  // Three seconds of body against a one-second limit: bytes keep coming, so
  // the limit (no byte for that long) is never reached.
  const std::string body(10, 'z');
  // The handler uses body by reference, so body is declared before the server and outlives it.
  RawServer server([&](const RecordedRequest&, RawConnection& connection) {
    connection.Send(HttpResponse(200, "OK", {"Content-Length: 10"}));
    connection.Trickle(body, 250);
  });
  const WebResponse response = WebRequest(server.Url(), {.timeout_seconds = 1});
  EXPECT_EQ(response.status_text, "200 OK");
  EXPECT_EQ(response.text, body);
}

TEST(WebRequestFailure, PasswordsNeverShowInTheStatusText) {
  RefusedPort refused;
  const WebResponse response = WebRequest(refused.Url(), {.user_name = "user",
                                                          .password = "hunter2-secret",
                                                          .proxy = "",
                                                          .proxy_user = "pu",
                                                          .proxy_password = "proxy-secret"});
  // An exact match with the fixed text leaves no room for a password added to it.
  EXPECT_EQ(response.status_text, Text(status::kSendFailed));
  RawServer server(RawServer::Reply(HttpResponse(200, "OK")));
  const WebResponse ok =
      WebRequest(server.Url(), {.user_name = "user", .password = "hunter2-secret"});
  // The second request succeeds, so these three fields have to hold a value, returned_cookies too,
  // although the server sent no Set-Cookie line.
  for (const auto* value : {&ok.status_text, &ok.returned_headers, &ok.returned_cookies}) {
    ASSERT_TRUE(value->has_value());
    EXPECT_EQ(value->value().find("hunter2"), std::string::npos);
  }
}

}  // namespace
}  // namespace ferrowick::http
