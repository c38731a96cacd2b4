// The blog's own time: the offset from UTC that the write page's postdate
// shows, learnt at the login, and the posts of the run dated in it; without a
// readable postdate, the local clock as before.
#include "publish/blog_clock.h"

#include <gtest/gtest.h>

#include <ctime>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "publish/fixture_blog.h"
#include "publish/login.h"
#include "publish/posting.h"
#include "publish/publish_rig.h"
#include "support/raw_server.h"
#include "text/time_text.h"

namespace ferrowick::publish::testing {
namespace {

using ferrowick::testing::HttpResponse;
using ferrowick::testing::RawConnection;
using ferrowick::testing::RawServer;
using ferrowick::testing::RecordedRequest;

// The moment the captured write page came in: its Date header,
// 21 December 2026, 22:54:02 UTC. The page shows 2026-12-22 06:54:21.
constexpr std::int64_t kCapturedArrival = 1797893642;

TEST(BlogUtcOffset, TheQuarterHourNearestToWhatThePageShows) {
  constexpr int kHour = 3600;
  constexpr int kMinute = 60;
  struct Case {
    const char* postdate;
    std::optional<int> want;
  };
  for (const Case& c : std::initializer_list<Case>{
           // The captured page, 19 s ahead of its own Date header: Asia/Shanghai.
           {"2026-12-22 06:54:21", 8 * kHour},
           {"2026-12-22 06:54:02", 8 * kHour},
           {"2026-12-22 06:54", 8 * kHour},
           {"2026-12-21 22:54:02", 0},
           {"2026-12-21 17:54:02", -5 * kHour},                   // America/New_York
           {"2026-12-22 04:39:02", 5 * kHour + 45 * kMinute},     // Asia/Kathmandu
           {"2026-12-22 11:39:02", 12 * kHour + 45 * kMinute},    // Pacific/Chatham
           {"2026-12-21 19:24:02", -(3 * kHour + 30 * kMinute)},  // America/St_Johns
           {"2026-12-22 12:54:02", 14 * kHour},                   // Pacific/Kiritimati
           {"2026-12-21 10:54:02", -12 * kHour},                  // the earliest zone
           {"2026-12-21 22:46:33", 0},                            // 7:29 slow
           {"2026-12-21 22:46:31", -15 * kMinute},                // 7:31 slow
           {"2026-12-22 07:01:31", 8 * kHour},                    // 7:29 fast
           {"2026-12-22 07:01:33", 8 * kHour + 15 * kMinute},     // 7:31 fast
           {"2026-12-22 00:00:00", 1 * kHour},                    // over a day's change
           // No zone is that far from UTC: a wrong clock, not a zone.
           {"2026-12-22 13:54:02", std::nullopt},
           {"2026-12-21 09:54:02", std::nullopt},
           {"2026-12-12 06:54:21", std::nullopt},
           // Not a time the write page shows.
           {"", std::nullopt},
           {"2026-12-22", std::nullopt},
           {"2026-12-22T06:54:21", std::nullopt},
           {"2026-12-22 06:54:21 ", std::nullopt},
           {"2026/12/22 06:54:21", std::nullopt},
           {"2026-02-30 06:54:21", std::nullopt},
           {"2026-13-01 06:54:21", std::nullopt},
           {"2026-12-22 24:00:00", std::nullopt},
           {"2026-12-22 06:60:00", std::nullopt},
           {"2026-12-22 06:54:60", std::nullopt},
           {"2026-12-2x 06:54:21", std::nullopt},
       }) {
    SCOPED_TRACE(c.postdate);
    EXPECT_EQ(BlogUtcOffset(c.postdate, kCapturedArrival), c.want);
  }
}

TEST(WritePagePostdate, TheValueOfThePostdateInput) {
  EXPECT_EQ(WritePagePostdate(EmlogFixture("write_log.html")), "2026-12-22 06:54:21");
  EXPECT_EQ(WritePagePostdate("<input name=\"token\" id=\"token\" value=\"x\" />"), "");
}

// Blogs in four zones, the test on whatever clock its machine has: each login
// learns its blog's offset, and the posts are dated in the blog's time.
TEST(BlogTime, TheLoginLearnsTheBlogsOffsetAndThePostsAreDatedInItsTime) {
  for (const int minutes : {8 * 60, 0, -5 * 60, 5 * 60 + 45}) {
    SCOPED_TRACE(minutes);
    demo_blog::Options options = BlogRig::DefaultOptions();
    options.utc_offset_minutes = minutes;
    BlogRig rig(options);
    ASSERT_TRUE(RunLogin(rig.context));
    EXPECT_EQ(rig.session.Snapshot().blog_utc_offset, minutes * 60);

    rig.AddResult("第一篇", "<p>一</p>");
    rig.AddResult("第二篇", "<p>二</p>");
    const auto before = static_cast<std::int64_t>(std::time(nullptr));
    RunPosting(rig.context);
    const auto after = static_cast<std::int64_t>(std::time(nullptr));

    const std::vector<demo_blog::Post> posts = rig.blog.Posts();
    ASSERT_EQ(posts.size(), 2u);
    for (const demo_blog::Post& post : posts) {
      EXPECT_LE(text::ZoneTimeText(before, minutes * 60), post.postdate);
      EXPECT_GE(text::ZoneTimeText(after, minutes * 60), post.postdate);
    }
    EXPECT_EQ(posts[0].postdate, posts[1].postdate);
  }
}

// The value of the multipart field `name` in a post's body.
std::string FormField(const std::string& body, const std::string& name) {
  const std::string head = "name=\"" + name + "\"\r\n\r\n";
  const std::size_t start = body.find(head);
  if (start == std::string::npos) return "<missing>";
  const std::size_t value = start + head.size();
  return body.substr(value, body.find("\r\n", value) - value);
}

// A blog answering with the captured pages, and with `write_page` for the
// write page.
RawServer::Handler BlogWithWritePage(std::string write_page) {
  return [write_page](const RecordedRequest& request, RawConnection& connection) {
    if (request.request_line.rfind("POST /admin/index.php?action=login ", 0) == 0) {
      connection.Send(CapturedAnswer("login-post-response-headers.txt"));
    } else if (request.request_line.rfind("GET /admin/write_log.php ", 0) == 0) {
      connection.Send(EmlogFixture("write_log-first-get-response-headers.txt") + write_page);
    } else if (request.request_line.rfind("POST /admin/save_log.php", 0) == 0) {
      connection.Send(SavedAnswer());
    } else {
      connection.Send(HttpResponse(200, "OK", {}, "<html></html>"));
    }
    connection.Close();
  };
}

TEST(BlogTime, WithoutAReadablePostdateThePostsAreDatedOnTheLocalClock) {
  const std::string captured = EmlogFixture("write_log.html");
  const std::string input = "name=\"postdate\" id=\"postdate\" value=\"2026-12-22 06:54:21\"";
  ASSERT_NE(captured.find(input), std::string::npos);
  auto with_input = [&](const std::string& replacement) {
    std::string page = captured;
    return page.replace(page.find(input), input.size(), replacement);
  };
  struct Case {
    const char* name;
    std::string page;
  };
  for (const Case& c : std::vector<Case>{
           {"no postdate input", with_input("name=\"alias2\"")},
           {"an empty postdate", with_input("name=\"postdate\" id=\"postdate\" value=\"\"")},
           {"not a time", with_input("name=\"postdate\" id=\"postdate\" value=\"now\"")},
       }) {
    SCOPED_TRACE(c.name);
    RawServer server(BlogWithWritePage(c.page));
    MemoryWindow window;
    Session session;
    session.SetSite(server.Url(""));
    session.SetBlogUtcOffset(3600);  // an earlier login's, replaced by this one's
    window.SetFieldText(ui::kFieldAccount, "admin");
    window.SetFieldText(ui::kFieldPassword, kPassword);
    PublishContext context{.window = &window, .session = &session};
    ASSERT_TRUE(RunLogin(context));
    EXPECT_EQ(session.Snapshot().blog_utc_offset, std::nullopt);

    const int row = window.AppendRow(ui::Table::kResults);
    window.SetCell(ui::Table::kResults, row, 1, "T");
    window.SetCell(ui::Table::kResults, row, 2, "C");
    const text::Text before =
        text::DateTimeText(text::Now(), "-", ":", text::DateTimeStyle::kDateSpaceTime);
    RunPosting(context);
    const text::Text after =
        text::DateTimeText(text::Now(), "-", ":", text::DateTimeStyle::kDateSpaceTime);

    std::vector<RecordedRequest> saves;
    for (const RecordedRequest& request : server.Requests()) {
      if (request.request_line.rfind("POST /admin/save_log.php", 0) == 0) saves.push_back(request);
    }
    ASSERT_EQ(saves.size(), 1u);
    const std::string postdate = FormField(saves[0].body, "postdate");
    EXPECT_LE(before, postdate);
    EXPECT_GE(after, postdate);
  }
}

}  // namespace
}  // namespace ferrowick::publish::testing

namespace ferrowick::publish::testing {
namespace {

// A repeated title's post is dated seconds after the run's one time, in the
// same form, the calendar carrying over.
TEST(LaterPublishTime, SecondsLaterInTheSameForm) {
  struct Case {
    const char* time;
    int seconds;
    const char* want;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"2026-12-22 06:54:21", 1, "2026-12-22 06:54:22"},
           {"2026-12-22 06:54:59", 2, "2026-12-22 06:55:01"},
           {"2026-12-31 23:59:59", 2, "2027-01-01 00:00:01"},
           {"2028-02-28 23:59:59", 1, "2028-02-29 00:00:00"},
           {"2026-12-22T06:54:21+08:00", 1, "2026-12-22T06:54:22+08:00"},
           {"2026-12-22T23:59:59-10:00", 3, "2026-12-23T00:00:02-10:00"},
           {"2026-12-22 06:54:21", 0, "2026-12-22 06:54:21"},
           {"not a time at all, long enough", 1, "not a time at all, long enough"},
           {"2026-12-22", 1, "2026-12-22"},
       }) {
    SCOPED_TRACE(c.time);
    EXPECT_EQ(LaterPublishTime(c.time, c.seconds), c.want);
  }
}

}  // namespace
}  // namespace ferrowick::publish::testing
