// Web requests through a transport handle the caller keeps: the next request
// to the same server goes over the connection the last one left open, with
// the same bytes on the wire and the same result as over a fresh one, and a
// connection that a failed, cut or stopped exchange touched never serves
// another request.
#include <gtest/gtest.h>

#include <atomic>
#include <stop_token>
#include <string>
#include <thread>

#include "http/status_texts.h"
#include "http/transport.h"
#include "http/web_request.h"
#include "support/raw_server.h"

namespace ferrowick::http {
namespace {

using testing::HttpResponse;
using testing::RawConnection;
using testing::RawServer;
using testing::RecordedRequest;

TEST(WebRequestKeptConnection, SecondRequestReusesTheConnectionAndSendsTheSameBytes) {
  RawServer server(RawServer::Reply(HttpResponse(200, "OK", {"Set-Cookie: a=1"}, "page")));
  transport::Handle handle;
  text::Text fresh_cookies = "s=9";
  const WebResponse fresh = WebRequest(server.Url("/a"), {.cookie_text = &fresh_cookies});
  const int fresh_connections = server.connections();
  text::Text cookies = "s=9";
  const WebResponse first =
      WebRequest(server.Url("/a"), {.cookie_text = &cookies, .connection = &handle});
  // The second carries no cookie text: nothing of the first may go with it.
  const WebResponse second = WebRequest(server.Url("/a"), {.connection = &handle});
  const WebResponse third = WebRequest(server.Url("/a"), {.connection = &handle});

  EXPECT_EQ(fresh_connections, 1);
  EXPECT_EQ(server.connections(), 2);  // the fresh one, then one for the kept handle
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 4u);
  EXPECT_EQ(requests[1].raw, requests[0].raw);  // cookie text and all
  EXPECT_EQ(requests[2].Header("Cookie"), "");
  EXPECT_EQ(requests[3].raw, requests[2].raw);
  for (const WebResponse* response : {&first, &second, &third}) {
    EXPECT_EQ(response->text, fresh.text);
    EXPECT_EQ(response->status_text, fresh.status_text);
    EXPECT_EQ(response->returned_headers, fresh.returned_headers);
  }
  EXPECT_EQ(first.returned_cookies, fresh.returned_cookies);
  EXPECT_EQ(cookies, fresh_cookies);
}

TEST(WebRequestKeptConnection, AnExchangeCutShortDropsItsHalfReadConnection) {
  struct Case {
    const char* name;
    bool stop;  // the stop request cuts it; otherwise the whole-exchange deadline
  };
  for (const Case& c : {Case{"stopped inside the body", true},
                        Case{"past its deadline inside the body", false}}) {
    SCOPED_TRACE(c.name);
    std::stop_source stop;
    std::atomic<int> answers{0};
    // The first answer sends its head and half its body, then holds the
    // connection open without another byte; every later answer is whole.
    RawServer server([&](const RecordedRequest&, RawConnection& connection) {
      if (answers++ == 0) {
        connection.Send(HttpResponse(200, "OK", {"Content-Length: 8"}) + "half");
        if (c.stop) stop.request_stop();
        connection.Sleep(5000);
        return;
      }
      connection.Send(HttpResponse(200, "OK", {}, "whole"));
    });
    transport::Handle handle;
    WebRequestOptions cut_options{.connection = &handle};
    if (c.stop) {
      cut_options.stop = stop.get_token();
    } else {
      cut_options.transfer_deadline_ms = 1500;
    }
    const WebResponse cut = WebRequest(server.Url("/a"), cut_options);
    EXPECT_EQ(cut.status_text, std::string(status::FailureText(transport::Outcome::kReadFailed)));
    EXPECT_EQ(cut.text, "half");

    const WebResponse next = WebRequest(server.Url("/b"), {.connection = &handle});
    const WebResponse last = WebRequest(server.Url("/c"), {.connection = &handle});
    EXPECT_EQ(next.text, "whole");
    EXPECT_EQ(last.text, "whole");
    // One connection for the cut exchange, one kept for the two after it.
    EXPECT_EQ(server.connections(), 2);
  }
}

}  // namespace
}  // namespace ferrowick::http
