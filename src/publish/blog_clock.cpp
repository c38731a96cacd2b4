#include "publish/blog_clock.h"

#include <chrono>
#include <ctime>

#include "publish/admin_pages.h"
#include "text/slicing.h"
#include "text/time_text.h"

namespace ferrowick::publish {
namespace {

constexpr int kQuarterHour = 15 * 60;

// The number `count` digits long at `at`, or -1.
int Digits(std::string_view text, std::size_t at, std::size_t count) {
  if (at + count > text.size()) return -1;
  int value = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return -1;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

// "YYYY-MM-DD HH:MM[:SS]" as seconds since 1970-01-01 00:00 of the same
// clock (the Unix time it would be if the clock were UTC's).
std::optional<std::int64_t> ClockSeconds(std::string_view text) {
  if (text.size() != 16 && text.size() != 19) return std::nullopt;
  if (text[4] != '-' || text[7] != '-' || text[10] != ' ' || text[13] != ':') return std::nullopt;
  if (text.size() == 19 && text[16] != ':') return std::nullopt;
  const int year = Digits(text, 0, 4), month = Digits(text, 5, 2), day = Digits(text, 8, 2);
  const int hour = Digits(text, 11, 2), minute = Digits(text, 14, 2);
  const int second = text.size() == 19 ? Digits(text, 17, 2) : 0;
  if (year < 0 || hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) {
    return std::nullopt;
  }
  const std::chrono::year_month_day date{std::chrono::year{year},
                                         std::chrono::month{static_cast<unsigned>(month)},
                                         std::chrono::day{static_cast<unsigned>(day)}};
  if (month < 1 || day < 1 || !date.ok()) return std::nullopt;
  const std::int64_t days = std::chrono::sys_days{date}.time_since_epoch().count();
  return days * 86400 + hour * 3600 + minute * 60 + second;
}

// `seconds` to the nearest multiple of a quarter hour, halves away from zero.
std::int64_t ToQuarterHour(std::int64_t seconds) {
  const std::int64_t half = kQuarterHour / 2;
  const std::int64_t quarters =
      seconds >= 0 ? (seconds + half) / kQuarterHour : -((-seconds + half) / kQuarterHour);
  return quarters * kQuarterHour;
}

}  // namespace

text::Text WritePagePostdate(std::string_view write_page) {
  return text::Between(write_page, kPostdateStart, kPostdateEnd);
}

std::optional<int> BlogUtcOffset(std::string_view postdate, std::int64_t arrived) {
  const std::optional<std::int64_t> shown = ClockSeconds(postdate);
  if (!shown) return std::nullopt;
  const std::int64_t offset = ToQuarterHour(*shown - arrived);
  if (offset < kEarliestUtcOffset || offset > kLatestUtcOffset) return std::nullopt;
  return static_cast<int>(offset);
}

text::Text BlogPublishTime(std::optional<int> blog_utc_offset) {
  if (!blog_utc_offset) {
    return text::DateTimeText(text::Now(), "-", ":", text::DateTimeStyle::kDateSpaceTime);
  }
  return text::ZoneTimeText(static_cast<std::int64_t>(std::time(nullptr)), *blog_utc_offset);
}

text::Text ZonedPublishTime() {
  const auto now = static_cast<std::int64_t>(std::time(nullptr));
  return text::ZoneTimeWithOffsetText(now, text::LocalUtcOffset(now));
}

}  // namespace ferrowick::publish

namespace ferrowick::publish {

text::Text LaterPublishTime(const text::Text& time, int seconds) {
  if (seconds == 0 || time.size() < 19) return time;
  text::Text clock = time.substr(0, 19);
  const char between = clock[10];
  if (between != ' ' && between != 'T') return time;
  clock[10] = ' ';
  const std::optional<std::int64_t> shown = ClockSeconds(clock);
  if (!shown) return time;
  // The clock's seconds read as UTC's and written back as UTC's: the same
  // clock, later.
  text::Text later = text::ZoneTimeText(*shown + seconds, 0);
  later[10] = between;
  return later + time.substr(19);
}

}  // namespace ferrowick::publish
