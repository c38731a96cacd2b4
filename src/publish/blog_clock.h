// The time a posting run dates its posts with: the blog's own time, not the
// machine's. A blog reads a post's date in its own time zone, so a date in
// the machine's zone lands hours off on a blog elsewhere (a machine on UTC
// dated every post on an Asia/Shanghai blog eight hours in the past).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "text/text.h"

namespace ferrowick::publish {

// The value of the write page's postdate field: the blog's current time as
// its write page shows it, "YYYY-MM-DD HH:MM:SS". Empty when the page has no
// such field.
text::Text WritePagePostdate(std::string_view write_page);

// The largest distance of a time zone from UTC either way: −12:00 … +14:00.
inline constexpr int kEarliestUtcOffset = -12 * 3600;
inline constexpr int kLatestUtcOffset = 14 * 3600;

// The blog's offset from UTC in seconds east, from the time its write page
// shows (`postdate`, "YYYY-MM-DD HH:MM:SS" or "YYYY-MM-DD HH:MM") against the
// Unix time `arrived` at which the page came in, rounded to the nearest
// quarter hour: every time zone is a whole number of quarter hours from UTC,
// and the page's time is some seconds off the moment the page arrived (the
// request's time on the wire, a blog's clock a little fast or slow).
// Empty when the text is no such time, or when the offset lies outside
// kEarliestUtcOffset … kLatestUtcOffset: then it tells of a clock that is
// wrong, not of a time zone.
//   BlogUtcOffset("2026-12-22 06:54:21", 1797893642) == 28800  // 22:54:02 UTC
std::optional<int> BlogUtcOffset(std::string_view postdate, std::int64_t arrived);

// The publish time of an emlog 6 posting run, "YYYY-MM-DD HH:MM:SS": now in
// the blog's time when the login learnt its offset from UTC, else now on the
// machine's local clock (text::Now()), as the program always dated posts.
text::Text BlogPublishTime(std::optional<int> blog_utc_offset);

// The publish time of an emlog pro posting run: now on the machine's local
// clock with that clock's offset from UTC, in ISO 8601
// ("2026-12-22T06:54:21+08:00"). The blog reads post_date like PHP's
// strtotime, which honours the offset, so it stores the right moment and
// shows it in its own zone whatever zone the machine is in.
text::Text ZonedPublishTime();

// `time` ("YYYY-MM-DD HH:MM:SS", with or without a "T" between date and
// clock and a zone offset behind) `seconds` later, in the same form; the
// calendar carries over minutes, hours, days, months and years. A text of
// another form, and a `seconds` of 0, give `time` back as it is.
//   LaterPublishTime("2026-12-31 23:59:59", 2) == "2027-01-01 00:00:01"
//   LaterPublishTime("2026-12-22T06:54:21+08:00", 1) == "2026-12-22T06:54:22+08:00"
text::Text LaterPublishTime(const text::Text& time, int seconds);

}  // namespace ferrowick::publish
