// A login to a blog whose answer sets a cookie holding a control byte next to
// a good one: the bad cookie is dropped, the session keeps the good one, and
// the login still reads its token. A raw server on 127.0.0.1 plays the blog so
// each answer's header bytes are exact.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "publish/login.h"
#include "publish/publish_rig.h"
#include "support/raw_server.h"

namespace ferrowick::publish::testing {
namespace {

using ferrowick::testing::HttpResponse;
using ferrowick::testing::RawConnection;
using ferrowick::testing::RawServer;
using ferrowick::testing::RecordedRequest;

constexpr std::string_view kWritePage =
    "<form><input name=\"token\" id=\"token\" value=\"tok-5e1f\" />"
    "<select><option value=\"7\" >News</option></select></form>";

// A blog that accepts every login; its login answer carries `bad_cookie_line`
// before the good session cookie, and every other page carries the good one
// again.
RawServer::Handler Blog(std::string bad_cookie_line) {
  return [bad_cookie_line](const RecordedRequest& request, RawConnection& connection) {
    if (request.request_line == "POST /admin/index.php?action=login HTTP/1.1") {
      connection.Send(HttpResponse(
          302, "Found", {bad_cookie_line, "Set-Cookie: sid=42; Path=/", "Location: ./"}));
    } else if (request.request_line == "GET /admin/write_log.php HTTP/1.1") {
      connection.Send(HttpResponse(200, "OK", {"Set-Cookie: sid=42; Path=/"}, kWritePage));
    } else {
      connection.Send(HttpResponse(200, "OK", {}, "<html></html>"));
    }
  };
}

TEST(RunLogin, ACookieHoldingAControlByteIsDroppedAndTheTokenStillRead) {
  for (const std::string_view bad_cookie_line : std::initializer_list<std::string_view>{
           "Set-Cookie: bad=x\ry; Path=/",
           "Set-Cookie: bad=x\ry",
           "Set-Cookie: b\rad=1; HttpOnly",
           "Set-Cookie: bad=\x01; Path=/",
           "Set-Cookie: bad=\x7F; Path=/",
           "Set-Cookie: bad=x\ty; Path=/",
       }) {
    SCOPED_TRACE(std::string(bad_cookie_line));
    RawServer server(Blog(std::string(bad_cookie_line)));
    MemoryWindow window;
    Session session;
    session.SetSite(server.Url(""));
    window.SetFieldText(ui::kFieldAccount, "admin");
    window.SetFieldText(ui::kFieldPassword, kPassword);
    PublishContext context{.window = &window, .session = &session};

    EXPECT_TRUE(RunLogin(context));

    const SessionState state = session.Snapshot();
    EXPECT_EQ(state.token, "tok-5e1f");
    EXPECT_EQ(state.cookies, "sid=42");
    EXPECT_EQ(window.Categories(), std::vector<text::Text>{"7"});

    // The requests after the login answer carry only the good cookie.
    const std::vector<RecordedRequest> requests = server.Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[1].request_line, "GET /admin/ HTTP/1.1");
    EXPECT_EQ(requests[1].Header("Cookie"), "sid=42");
    EXPECT_EQ(requests[2].request_line, "GET /admin/write_log.php HTTP/1.1");
    EXPECT_EQ(requests[2].Header("Cookie"), "sid=42");
  }
}

}  // namespace
}  // namespace ferrowick::publish::testing
