// Time of day and date texts from pictures ("yyyy-MM-dd ", "hh:mm:ss" …) on
// the local clock. A time value is an automation date: days since
// 30 December 1899, the fraction giving the time of day. Besides, a Unix time
// as the clock of a given zone shows it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "text/text.h"

namespace ferrowick::text {

// The current local time as a time value.
double Now();

// The pictures a time text is written with; each comment shows 5 July 2021,
// 14:05:09 on a 24-hour clock. A number outside 0 … 3
// (static_cast<TimeStyle>(7)) counts as kChineseUnits.
enum class TimeStyle : int {
  kChineseUnits = 0,  // "2021年07月05日 14时05分09秒" (the units as GBK bytes)
  kDashes = 1,        // "2021-07-05 14:05:09"
  kSlashes = 2,       // "2021/07/05 14/05/09"
  kDigitsOnly = 3,    // "20210705140509"
};

// Which pictures of the style a time text writes; the comments show
// kDashes. A number outside 1 … 5 counts as kDateAndTime.
enum class TimeKind : int {
  kDateAndTime = 0,   // date picture (its space included), time: "2021-07-05 14:05:09"
  kDate = 1,          // the date picture without spaces at its ends: "2021-07-05"
  kMonthDay = 2,      // "07-05"
  kTime = 3,          // "14:05:09"
  kHourMinute = 4,    // "14:05"
  kMinuteSecond = 5,  // "05:09"
};

struct TimeTextOptions {
  std::optional<double> time{};      // left out: Now()
  std::optional<TimeStyle> style{};  // left out: kChineseUnits
  std::optional<TimeKind> kind{};    // left out: kDateAndTime
};

// The time (or now) in the pictures of the style that the kind picks. On a
// 24-hour locale "hh" in the time picture becomes "HH", on a 12-hour one the
// hour runs 01 … 12 with no AM/PM marker.
//   TimeText({.time = t, .style = TimeStyle::kDashes, .kind = TimeKind::kTime}) == "14:05:09"
Text TimeText(const TimeTextOptions& options = {});

// Date text (picture of 3 bytes or more) followed by time text (likewise);
// empty when neither picture is given or the time value cannot be converted
// (outside 1 January 100 .. 31 December 9999, or not a number). The time is
// rounded to the nearest second. Date letters: y yy (year in two digits,
// without / with a zero), yyyy (the full year, at least four digits), M MM,
// MMM MMMM (month name), d dd, ddd dddd (weekday name). Time letters: h hh
// (12-hour), H HH, m mm, s ss, t tt (A/P, AM/PM). Every other character is
// copied, a double-byte character whole; a part longer than 49 bytes is empty.
//   FormatDateTime(t, "yyyy年MM月dd日 ", "HH:mm") == "2021年07月05日 14:05"
Text FormatDateTime(double time, std::optional<std::string_view> date_picture = std::nullopt,
                    std::optional<std::string_view> time_picture = std::nullopt);

// Whether the LC_TIME locale writes the time with a 24-hour clock.
bool Uses24HourClock();

// What a DateTimeText holds; the comments show the separators "-" and ":".
// A number outside 1 … 4 gives empty Text.
enum class DateTimeStyle : int {
  kTime = 1,           // "14:05:09"
  kDate = 2,           // "2021-07-05"
  kDateSpaceTime = 3,  // "2021-07-05 14:05:09"
  kDateTime = 4,       // "2021-07-0514:05:09": date and time run together
};

// Year in full, the other fields in two digits, in the parts the style names.
//   DateTimeText(t) == "14:05:09"
//   DateTimeText(t, "-", ":", DateTimeStyle::kDateSpaceTime) == "2021-07-05 14:05:09"
Text DateTimeText(double time, std::string_view date_separator = "-",
                  std::string_view time_separator = ":",
                  DateTimeStyle style = DateTimeStyle::kTime);

// The offset of the local time zone from UTC at the Unix time `unix_time`, in
// seconds east of UTC: 28800 under Asia/Shanghai, −18000 under
// America/New_York in January and −14400 in July, 0 under UTC.
int LocalUtcOffset(std::int64_t unix_time);

// The Unix time `unix_time` as the clock of a zone `utc_offset` seconds east
// of UTC shows it, year in full, the other fields in two digits:
//   ZoneTimeText(1625465109, 28800) == "2021-07-05 14:05:09"
Text ZoneTimeText(std::int64_t unix_time, int utc_offset);

// The same moment in ISO 8601 with the zone's offset, which says the moment
// whatever zone the reader is in:
//   ZoneTimeWithOffsetText(1625465109, 28800) == "2021-07-05T14:05:09+08:00"
//   ZoneTimeWithOffsetText(1625465109, -36000) == "2021-07-04T20:05:09-10:00"
Text ZoneTimeWithOffsetText(std::int64_t unix_time, int utc_offset);

// Replaces the clock and the 24-hour test, for tests; empty functions restore
// the real ones.
void SetClockForTesting(std::function<double()> now, std::function<bool()> uses_24_hour);

}  // namespace ferrowick::text
