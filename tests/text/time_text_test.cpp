#include "text/time_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <ctime>
#include <initializer_list>
#include <limits>
#include <string>

namespace ferrowick::text {
namespace {

// 5 July 2021 is day 44382 of the automation date.
constexpr double kJuly5 = 44382.0;

// 14:05:09 is 50709 seconds, so At(kJuly5, 14, 5, 9) is about 44382.58691. This fits only days
// from zero up: before day zero the fraction counts away from zero, so day -1 at 06:00 is -1.25,
// while adding 0.25 here would give -0.75.
double At(double day, int hour, int minute, int second) {
  return day + (hour * 3600 + minute * 60 + second) / 86400.0;
}

// Sets the 24-hour test (and a fixed clock) for one test and restores the
// real ones afterwards.
class ClockScope {
 public:
  // Both lambdas capture by value, because they are called long after the constructor's parameters
  // are gone.
  explicit ClockScope(bool uses_24_hour, double now = At(kJuly5, 14, 5, 9)) {
    SetClockForTesting([now] { return now; }, [uses_24_hour] { return uses_24_hour; });
  }
  // Runs however the test body is left, so a fake clock can't reach a later test such as the one
  // that reads the real clock.
  ~ClockScope() { SetClockForTesting(nullptr, nullptr); }
};

TEST(TimeText, StylesAndKindsOnA24HourClock) {
  ClockScope clock(true);
  const double t = At(kJuly5, 14, 5, 9);
  struct Case {
    TimeStyle style;
    TimeKind kind;
    std::string want;
  };
  using enum TimeStyle;
  using enum TimeKind;
  // The GBK literals are split before each number because a hex escape takes in every hex digit
  // that follows it: "\xEA07" would be read as one oversized character, not as EA and the text 07.
  for (const Case& c : std::initializer_list<Case>{
           {kDashes, kDateAndTime, "2021-07-05 14:05:09"},
           {kDashes, kDate, "2021-07-05"},  // no trailing space
           {kDashes, kMonthDay, "07-05"},
           {kDashes, kTime, "14:05:09"},
           {kDashes, kHourMinute, "14:05"},
           {kDashes, kMinuteSecond, "05:09"},
           {kSlashes, kDateAndTime, "2021/07/05 14/05/09"},
           {kSlashes, kMonthDay, "07/05"},
           {kSlashes, kHourMinute, "14/05"},
           {kDigitsOnly, kDateAndTime, "20210705140509"},  // 14 digits, no separator
           {kDigitsOnly, kDate, "20210705"},
           {kDigitsOnly, kMinuteSecond, "0509"},
           {static_cast<TimeStyle>(7), kDate,
            "2021\xC4\xEA"
            "07\xD4\xC2"
            "05\xC8\xD5"},  // style 7 counts as style 0
           {static_cast<TimeStyle>(-1), kTime,
            "14\xCA\xB1"
            "05\xB7\xD6"
            "09\xC3\xEB"},                                              // so does a negative style
           {kDashes, static_cast<TimeKind>(9), "2021-07-05 14:05:09"},  // kind 9 counts as kind 0
           {kDashes, static_cast<TimeKind>(-2), "2021-07-05 14:05:09"},
       }) {
    // The enum values are traced as numbers, which also identifies the cases whose number has no
    // name.
    SCOPED_TRACE("style " + std::to_string(static_cast<int>(c.style)) + " kind " +
                 std::to_string(static_cast<int>(c.kind)));
    EXPECT_EQ(TimeText({.time = t, .style = c.style, .kind = c.kind}), c.want);
  }
}

TEST(TimeText, Style0CarriesTheChineseUnitsAsGbkText) {
  ClockScope clock(true);
  // 2021年07月05日 14时05分09秒
  EXPECT_EQ(TimeText({.time = At(kJuly5, 14, 5, 9),
                      .style = TimeStyle::kChineseUnits,
                      .kind = TimeKind::kDateAndTime}),
            "2021\xC4\xEA"
            "07\xD4\xC2"
            "05\xC8\xD5 14\xCA\xB1"
            "05\xB7\xD6"
            "09\xC3\xEB");
  // Leaving out style and kind must give the same text as naming Chinese units with date and time.
  EXPECT_EQ(TimeText({.time = At(kJuly5, 14, 5, 9)}), TimeText({.time = At(kJuly5, 14, 5, 9),
                                                                .style = TimeStyle::kChineseUnits,
                                                                .kind = TimeKind::kDateAndTime}));
}

TEST(TimeText, TwelveHourClockShowsNoMarker) {
  ClockScope clock(false);
  struct Case {
    int hour;
    std::string want;
  };
  // 14 becomes 14 - 12 = 2, while hours 0 and 12 both show as 12. With no marker in the text,
  // midnight and noon therefore read alike.
  for (const Case& c : std::initializer_list<Case>{
           {14, "02:05:09"}, {0, "12:05:09"}, {12, "12:05:09"}, {9, "09:05:09"}}) {
    SCOPED_TRACE(c.hour);
    EXPECT_EQ(TimeText({.time = At(kJuly5, c.hour, 5, 9),
                        .style = TimeStyle::kDashes,
                        .kind = TimeKind::kTime}),
              c.want);
  }
  // The date part keeps its letters whatever the clock.
  EXPECT_EQ(TimeText({.time = At(kJuly5, 14, 5, 9),
                      .style = TimeStyle::kDigitsOnly,
                      .kind = TimeKind::kDateAndTime}),
            "20210705020509");
}

TEST(TimeText, WithoutATimeReadsTheClock) {
  // The time differs from ClockScope's default, so the expected text can only come from the clock
  // given here.
  ClockScope clock(true, At(kJuly5, 23, 59, 58));
  EXPECT_EQ(TimeText({.style = TimeStyle::kDashes, .kind = TimeKind::kTime}), "23:59:58");
  // Exact comparison of doubles works here because both sides come from the same calculation and
  // nothing is rounded in between.
  EXPECT_EQ(Now(), At(kJuly5, 23, 59, 58));
}

TEST(FormatDateTime, PicturesAndTheirEdges) {
  // No ClockScope is needed: the picture itself picks the clock, HH giving 14 and h or hh giving 2
  // for the same time.
  const double t = At(kJuly5, 14, 5, 9);
  struct Case {
    const char* name;
    std::optional<std::string_view> date, time;
    std::string want;
  };
  // Case matters in a picture: M is the month and m the minute. A two-byte picture adds nothing to
  // the result, so "yy" with "HH:mm" leaves only 14:05.
  for (const Case& c : std::initializer_list<Case>{
           {"neither picture", std::nullopt, std::nullopt, ""},
           {"two-byte date picture alone", "dd", std::nullopt, ""},
           {"two-byte pictures count as absent", "dd", "ss", ""},
           {"short date, full time", "yy", "HH:mm", "14:05"},
           {"date then time, nothing between", "yyyyMMdd", "HHmmss", "20210705140509"},
           {"single letters drop the zero", "y/M/d", "h:m:s",
            "21/7/5"
            "2:5:9"},
           {"time letters in a date picture are copied", "dd hh", std::nullopt, "05 hh"},
           {"date letters in a time picture are copied", std::nullopt, "HH yyyy", "14 yyyy"},
           {"am/pm letters", std::nullopt, "hh tt", "02 PM"},
           {"names", "ddd dddd MMM MMMM", std::nullopt, "Mon Monday Jul July"},
           // B0 64 is one character whose second byte is 'd'; it must not
           // become a day number.
           {"GBK trail byte is no letter",
            "\xB0"
            "d-dd",
            std::nullopt,
            "\xB0"
            "d-05"},
       }) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FormatDateTime(t, c.date, c.time), c.want);
  }
}

TEST(FormatDateTime, ResultMustFitTheFiftyByteBuffer) {
  const double t = At(kJuly5, 14, 5, 9);
  // 49 bytes is the longest text that passes. With 46 dashes the result has 46 + 4 = 50 bytes,
  // which leaves no room for a terminating zero in fifty.
  std::string fits(45, '-');  // 45 + "2021" = 49 bytes
  std::string too_long(46, '-');
  // The joined picture is a temporary string that lives until the end of the whole statement, so
  // the view of it stays valid during the call.
  EXPECT_EQ(FormatDateTime(t, fits + "yyyy"), fits + "2021");
  EXPECT_EQ(FormatDateTime(t, too_long + "yyyy"), "");
  // A date that does not fit leaves the time text standing.
  EXPECT_EQ(FormatDateTime(t, too_long + "yyyy", "HH:mm"), "14:05");
}

TEST(FormatDateTime, ConversionOfTheTimeValue) {
  struct Case {
    const char* name;
    double time;
    std::string want;
  };
  // For -1.25 the whole part goes back one day to 29 December and the 0.25 still means 06:00.
  // Rounding may change the date as well: 0.2 seconds before midnight rounds up to 00:00:00 of 6
  // July. The two range ends are tested together with the next whole day outside them.
  for (const Case& c : std::initializer_list<Case>{
           {"day zero", 0.0, "1899-12-30 00:00:00"},
           {"before day zero the fraction is still the time", -1.25, "1899-12-29 06:00:00"},
           {"rounds to the nearest second", At(kJuly5, 14, 5, 9) + 0.6 / 86400,
            "2021-07-05 14:05:10"},
           {"rounding carries into the next day", kJuly5 + 1 - 0.2 / 86400, "2021-07-06 00:00:00"},
           {"leap day", 43890.5, "2020-02-29 12:00:00"},
           {"first date, the year in four digits", -657434.0, "0100-01-01 00:00:00"},
           {"last date", 2958465.0, "9999-12-31 00:00:00"},
           {"a century before day zero", -36522.5, "1800-01-01 12:00:00"},
           {"past the last date", 2958466.0, ""},
           {"before the first date", -657435.0, ""},
           {"not a number", std::numeric_limits<double>::quiet_NaN(), ""},
           {"infinity", std::numeric_limits<double>::infinity(), ""},
       }) {
    SCOPED_TRACE(c.name);
    // The space between date and time belongs to the date picture. For a value that can't be
    // converted not even that space may remain.
    EXPECT_EQ(FormatDateTime(c.time, "yyyy-MM-dd ", "HH:mm:ss"), c.want);
  }
}

TEST(TimeText, TheRealClockIsTheLocalTime) {
  // Retried when the second turns between the two readings.
  for (int attempt = 0; attempt < 3; ++attempt) {
    // The second is read before and after the call. Only if both readings agree is the expected
    // text built from the first one.
    std::time_t before = std::time(nullptr);
    Text got = DateTimeText(Now(), "-", ":", DateTimeStyle::kDateSpaceTime);
    if (std::time(nullptr) != before) continue;
    std::tm local{};
    // Fills the caller's own struct, so no static buffer is shared with other code that converts
    // times.
    localtime_r(&before, &local);
    char want[32];
    std::strftime(want, sizeof want, "%Y-%m-%d %H:%M:%S", &local);
    EXPECT_EQ(got, want);
    return;
  }
  // Reached only when the second changed during all three attempts.
  FAIL() << "the clock kept turning";
}

TEST(TimeText, FailedConversionGivesEmptyText) {
  ClockScope clock(true);
  EXPECT_EQ(TimeText({.time = std::numeric_limits<double>::quiet_NaN(),
                      .style = TimeStyle::kDashes,
                      .kind = TimeKind::kTime}),
            "");
}

TEST(DateTimeText, Styles) {
  // 180 days before kJuly5. Month, day, hour, minute and second are all single digits, so a
  // missing leading zero would show.
  const double t = At(44202.0, 4, 3, 2);  // 6 January 2021, 04:03:02
  struct Case {
    std::string_view date_separator, time_separator;
    DateTimeStyle style;
    std::string want;
  };
  using enum DateTimeStyle;
  // kDateTime joins the two parts with nothing between them. Numbers 0 and 5 name no style and
  // give empty text, unlike TimeText, which falls back to style 0.
  for (const Case& c : std::initializer_list<Case>{
           {"-", ":", kTime, "04:03:02"},
           {"-", ":", kDate, "2021-01-06"},
           {"-", ":", kDateSpaceTime, "2021-01-06 04:03:02"},
           {"-", ":", kDateTime, "2021-01-0604:03:02"},
           {"/", ".", kDateSpaceTime, "2021/01/06 04.03.02"},
           {"", "", kDateTime, "20210106040302"},
           {"-", ":", static_cast<DateTimeStyle>(0), ""},
           {"-", ":", static_cast<DateTimeStyle>(5), ""},
       }) {
    SCOPED_TRACE(static_cast<int>(c.style));
    EXPECT_EQ(DateTimeText(t, c.date_separator, c.time_separator, c.style), c.want);
  }
  // Without further arguments the result is the time alone, with colons.
  EXPECT_EQ(DateTimeText(t), "04:03:02");
  EXPECT_EQ(DateTimeText(std::numeric_limits<double>::quiet_NaN(), "-", ":",
                         DateTimeStyle::kDateSpaceTime),
            "");
}

TEST(ZoneTimeText, AUnixTimeOnTheClockOfAZoneWithAndWithoutItsOffset) {
  constexpr std::int64_t kAt060509Utc = 1625465109;  // 5 July 2021, 06:05:09 UTC
  struct Case {
    std::int64_t unix_time;
    int utc_offset;
    std::string plain, with_offset;
  };
  for (const Case& c : std::initializer_list<Case>{
           {kAt060509Utc, 0, "2021-07-05 06:05:09", "2021-07-05T06:05:09+00:00"},
           {kAt060509Utc, 8 * 3600, "2021-07-05 14:05:09", "2021-07-05T14:05:09+08:00"},
           {kAt060509Utc, -10 * 3600, "2021-07-04 20:05:09", "2021-07-04T20:05:09-10:00"},
           {kAt060509Utc, 5 * 3600 + 45 * 60, "2021-07-05 11:50:09", "2021-07-05T11:50:09+05:45"},
           {kAt060509Utc, -(4 * 3600 + 30 * 60), "2021-07-05 01:35:09",
            "2021-07-05T01:35:09-04:30"},
           // The last second of a leap day, and the next day's start east of it.
           {1709251199, 0, "2024-02-29 23:59:59", "2024-02-29T23:59:59+00:00"},
           {1709251199, 3600, "2024-03-01 00:59:59", "2024-03-01T00:59:59+01:00"},
           {1704038400, 8 * 3600, "2024-01-01 00:00:00", "2024-01-01T00:00:00+08:00"},
           {-1, 0, "1969-12-31 23:59:59", "1969-12-31T23:59:59+00:00"},
       }) {
    SCOPED_TRACE(std::to_string(c.unix_time) + " " + std::to_string(c.utc_offset));
    EXPECT_EQ(ZoneTimeText(c.unix_time, c.utc_offset), c.plain);
    EXPECT_EQ(ZoneTimeWithOffsetText(c.unix_time, c.utc_offset), c.with_offset);
  }
}

}  // namespace
}  // namespace ferrowick::text
