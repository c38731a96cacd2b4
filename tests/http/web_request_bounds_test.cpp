// The bounds of one exchange against hostile servers: a body past the size
// limit, a body that trickles in for ever, and a stop request from another
// thread. Each ends the request with its numbered status text.
#include <gtest/gtest.h>

#include <atomic>
#include <stop_token>
#include <string>
#include <thread>

#include "http/com_request.h"
#include "http/status_texts.h"
#include "http/transport.h"
#include "http/web_request.h"
#include "support/raw_server.h"
#include "support/wait_until.h"

namespace ferrowick::http {
namespace {

using text::Text;

using testing::HttpResponse;
using testing::RawConnection;
using testing::RawServer;
using testing::RecordedRequest;
using testing::WaitUntil;

// 1,048,576 bytes, the unit in which the tests below count out the size limit.
constexpr std::size_t kBlock = std::size_t{1} << 20;

// A head without a length: the body runs until the connection ends.
constexpr std::string_view kEndlessHead = "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n";

// Sends 1 MB blocks of 'x' until the client goes away (or `limit` blocks).
void SendBlocks(RawConnection& connection, std::size_t limit = SIZE_MAX) {
  const std::string block(kBlock, 'x');
  // The limit is tested before Send, so no block beyond it goes out; a false from Send ends the
  // loop early.
  for (std::size_t i = 0; i < limit && connection.Send(block); ++i) {
  }
}

TEST(WebRequestBounds, BodyPastTheLimitEndsAs713WithTheBytesUpToIt) {
  struct Case {
    const char* name;
    std::string head;
  };
  // The limit must hold whether the length is announced or not. The second length is 2 to the
  // power 40, so a client that reserved the announced size up front would fail here.
  const Case cases[] = {
      {"announced one byte past the limit",
       HttpResponse(200, "OK",
                    {"Content-Length: " + std::to_string(transport::kMaxResponseBytes + 1)})},
      {"announced far past what memory holds",
       HttpResponse(200, "OK", {"Content-Length: 1099511627776"})},
      {"no length, the stream never ends", std::string(kEndlessHead)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RawServer server([&](const RecordedRequest&, RawConnection& connection) {
      connection.Send(c.head);
      // Two blocks more than the limit holds, so the stream passes it even if the division rounds
      // down, yet stays finite.
      SendBlocks(connection, transport::kMaxResponseBytes / kBlock + 2);
      connection.Close();
    });
    const WebResponse response = WebRequest(server.Url());
    EXPECT_EQ(response.status_text, Text(status::kReadFailed));
    ASSERT_TRUE(response.returned_body.has_value());
    // The bytes read before the limit struck are handed over, not thrown away.
    EXPECT_EQ(response.returned_body->size(), transport::kMaxResponseBytes);
    EXPECT_EQ(response.text.size(), transport::kMaxResponseBytes);
  }
}

TEST(WebRequestBounds, BodyAtTheLimitIsWhole) {
  RawServer server([&](const RecordedRequest&, RawConnection& connection) {
    connection.Send(HttpResponse(
        200, "OK", {"Content-Length: " + std::to_string(transport::kMaxResponseBytes)}));
    // The announced length is reached only if the limit is a whole multiple of kBlock; a remainder
    // would leave the body short.
    SendBlocks(connection, transport::kMaxResponseBytes / kBlock);
  });
  const WebResponse response = WebRequest(server.Url());
  EXPECT_EQ(response.status_text, "200 OK");
  EXPECT_EQ(response.text.size(), transport::kMaxResponseBytes);
}

TEST(WebRequestBounds, TrickleEndsAtTheWholeTransferDeadline) {
  // One byte every 200 ms never trips the 30 s receive limit; the one-second
  // deadline ends it: inside the body as a failed read, before the header
  // block is whole as no response.
  struct Case {
    const char* name;
    std::string before_trickle;
    std::string trickled;
    std::string_view status_text;
  };
  const Case cases[] = {
      {"body", HttpResponse(200, "OK", {"Content-Length: 1000"}), std::string(1000, 'z'),
       status::kReadFailed},
      {"header block", "", HttpResponse(200, "OK", {"X-Pad: " + std::string(1000, 'p')}),
       status::kNoResponse},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RawServer server([&](const RecordedRequest&, RawConnection& connection) {
      connection.Send(c.before_trickle);
      connection.Trickle(c.trickled, 200);
    });
    // 1000 bytes at 200 ms each would take 200 seconds, so the 1000 ms deadline strikes after
    // about five of them, long before either trickle is complete.
    const WebResponse response =
        WebRequest(server.Url(), {.timeout_seconds = 30, .transfer_deadline_ms = 1000});
    EXPECT_EQ(response.status_text, Text(c.status_text));
    // Only the body case has a partial body to check; in the other the header block never became
    // whole.
    if (c.status_text == status::kReadFailed) {
      ASSERT_TRUE(response.returned_body.has_value());
      EXPECT_LT(response.returned_body->size(), c.trickled.size());
    }
  }
}

TEST(WebRequestBounds, StopRequestEndsATransferInFlight) {
  std::atomic<bool> answering{false};
  RawServer server([&](const RecordedRequest&, RawConnection& connection) {
    connection.Send(HttpResponse(200, "OK", {"Content-Length: 1000"}) + "part");
    // Set after the head and "part" are sent, so the stop request below comes during the body and
    // not before the answer.
    answering = true;
    connection.Trickle(std::string(1000, 'z'), 200);
  });
  std::stop_source stop;
  std::atomic<bool> done{false};
  WebResponse response;
  std::thread requester([&] {
    response = WebRequest(server.Url(), {.timeout_seconds = 30, .stop = stop.get_token()});
    done = true;
  });
  ASSERT_TRUE(WaitUntil([&] { return answering.load(); }));
  stop.request_stop();
  // The remaining 996 bytes would need about 199 seconds, so finishing within 60 shows that the
  // stop ended the transfer and not the end of the body.
  EXPECT_TRUE(WaitUntil([&] { return done.load(); }, std::chrono::seconds(60)));
  // response is written by the requester thread without a lock, so it may be read only after this
  // join.
  requester.join();
  EXPECT_EQ(response.status_text, Text(status::kReadFailed));
  ASSERT_TRUE(response.returned_body.has_value());
  EXPECT_EQ(response.returned_body->substr(0, 4), "part");
}

TEST(WebRequestBounds, StopRequestedBeforehandSendsNothingWhole) {
  // The server stays silent for 60 seconds, so no answer can arrive ahead of the stop.
  RawServer server(
      [](const RecordedRequest&, RawConnection& connection) { connection.Sleep(60000); });
  std::stop_source stop;
  stop.request_stop();
  const WebResponse response = WebRequest(server.Url(), {.stop = stop.get_token()});
  // Either text is right, depending on whether the stop is noticed while sending or while waiting
  // for the answer.
  EXPECT_TRUE(response.status_text == Text(status::kNoResponse) ||
              response.status_text == Text(status::kSendFailed))
      << *response.status_text;
  EXPECT_EQ(response.text, "");
}

// Unlike WebRequest, which returns the bytes up to the limit, ComRequest gives nothing of an
// oversized body: the status code is 0 and the body empty.
TEST(ComRequestBounds, BodyPastTheLimitIsAFailedExchange) {
  RawServer server([&](const RecordedRequest&, RawConnection& connection) {
    connection.Send(kEndlessHead);
    SendBlocks(connection, transport::kMaxResponseBytes / kBlock + 2);
    connection.Close();
  });
  const ComResponse response = ComRequest(server.Url());
  EXPECT_EQ(response.status_code, 0);
  EXPECT_EQ(response.body, "");
}

}  // namespace
}  // namespace ferrowick::http
