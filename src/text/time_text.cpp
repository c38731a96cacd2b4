#include "text/time_text.h"

#include <langinfo.h>
#include <locale.h>

#include <chrono>
#include <cmath>
#include <ctime>
#include <mutex>
#include <string>

namespace ferrowick::text {
namespace {

// A calendar date and time of day, whole seconds.
struct CalendarTime {
  int year, month, day, weekday;  // weekday: 0 = Sunday
  int hour, minute, second;
};

// Automation dates the conversion accepts: 1 January 100 to 31 December 9999.
constexpr double kFirstDate = -657434.0;
constexpr double kEndDate = 2958466.0;
constexpr int kSecondsPerDay = 86400;
// The formatters write into 50-byte buffers: 49 bytes and the terminator.
constexpr std::size_t kMaxFormatted = 49;

// Days from 1970-01-01 to 1899-12-30, the automation date's day zero.
constexpr std::chrono::sys_days kDayZero = std::chrono::sys_days{std::chrono::year_month_day{
    std::chrono::year{1899}, std::chrono::December, std::chrono::day{30}}};
// 1 January 1970, the Unix time's day zero, as an automation date (25569).
constexpr double kUnixDayZero = static_cast<double>((std::chrono::sys_days{} - kDayZero).count());

// Splits an automation date into calendar fields, rounding to the nearest
// second. The integral part counts days; the fraction is the time of day even
// for days before day zero (-1.25 is 29 December 1899, 06:00).
bool ToCalendar(double time, CalendarTime& out) {
  if (!(time >= kFirstDate && time < kEndDate)) return false;  // also NaN
  double days = std::trunc(time);
  double fraction = std::fabs(time - days);
  long long seconds =
      static_cast<long long>(days) * kSecondsPerDay + std::llround(fraction * kSecondsPerDay);
  long long day_number = seconds / kSecondsPerDay;
  long long second_of_day = seconds % kSecondsPerDay;
  if (second_of_day < 0) {
    second_of_day += kSecondsPerDay;
    --day_number;
  }
  auto date = kDayZero + std::chrono::days{day_number};
  std::chrono::year_month_day ymd{date};
  out.year = static_cast<int>(ymd.year());
  out.month = static_cast<int>(static_cast<unsigned>(ymd.month()));
  out.day = static_cast<int>(static_cast<unsigned>(ymd.day()));
  out.weekday = static_cast<int>(std::chrono::weekday{date}.c_encoding());
  out.hour = static_cast<int>(second_of_day / 3600);
  out.minute = static_cast<int>(second_of_day / 60 % 60);
  out.second = static_cast<int>(second_of_day % 60);
  return true;
}

void AppendNumber(Text& out, int value, int min_digits) {
  std::string digits = std::to_string(value);
  if (static_cast<int>(digits.size()) < min_digits) out.append(min_digits - digits.size(), '0');
  out += digits;
}

constexpr const char* kMonthNames[] = {"January",   "February", "March",    "April",
                                       "May",       "June",     "July",     "August",
                                       "September", "October",  "November", "December"};
constexpr const char* kDayNames[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                     "Thursday", "Friday", "Saturday"};

// Writes one run of `count` equal picture letters; false when `letter` is not
// a picture letter of this formatter.
using LetterWriter = bool (*)(Text& out, char letter, int count, const CalendarTime& t);

bool WriteDateLetter(Text& out, char letter, int count, const CalendarTime& t) {
  switch (letter) {
    case 'y':
      if (count <= 2) {
        AppendNumber(out, t.year % 100, count);
      } else {
        AppendNumber(out, t.year, 4);  // a full year in at least four digits
      }
      return true;
    case 'M':
      if (count <= 2) {
        AppendNumber(out, t.month, count);
      } else {
        std::string_view name = kMonthNames[t.month - 1];
        out += count == 3 ? name.substr(0, 3) : name;
      }
      return true;
    case 'd':
      if (count <= 2) {
        AppendNumber(out, t.day, count);
      } else {
        std::string_view name = kDayNames[t.weekday];
        out += count == 3 ? name.substr(0, 3) : name;
      }
      return true;
    default:
      return false;
  }
}

bool WriteTimeLetter(Text& out, char letter, int count, const CalendarTime& t) {
  int digits = count >= 2 ? 2 : 1;
  switch (letter) {
    case 'h':
      AppendNumber(out, t.hour % 12 == 0 ? 12 : t.hour % 12, digits);
      return true;
    case 'H':
      AppendNumber(out, t.hour, digits);
      return true;
    case 'm':
      AppendNumber(out, t.minute, digits);
      return true;
    case 's':
      AppendNumber(out, t.second, digits);
      return true;
    case 't':
      out += count >= 2 ? (t.hour < 12 ? "AM" : "PM") : (t.hour < 12 ? "A" : "P");
      return true;
    default:
      return false;
  }
}

// Fills `picture` from `t`: each run of one picture letter is replaced, every
// other character (whole, so a GBK trail byte never reads as a letter) is
// copied. Empty when the result would not fit the 50-byte buffer.
Text FormatPicture(std::string_view picture, const CalendarTime& t, LetterWriter write) {
  Text out;
  std::size_t i = 0;
  while (i < picture.size()) {
    std::size_t length = CharLength(picture, i);
    if (length == 1) {
      char letter = picture[i];
      std::size_t end = i + 1;
      while (end < picture.size() && picture[end] == letter) ++end;
      if (write(out, letter, static_cast<int>(end - i), t)) {
        i = end;
        continue;
      }
    }
    out.append(picture.substr(i, length));
    i += length;
  }
  return out.size() > kMaxFormatted ? Text() : out;
}

// Clock and 24-hour test set for tests; empty functions mean the real ones.
struct TestHooks {
  std::mutex mutex;
  std::function<double()> now;
  std::function<bool()> uses_24_hour;
};

TestHooks& Hooks() {
  static TestHooks hooks;
  return hooks;
}

double RealNow() {
  std::time_t seconds = std::time(nullptr);
  std::tm local{};
  localtime_r(&seconds, &local);
  std::chrono::year_month_day ymd{std::chrono::year{local.tm_year + 1900},
                                  std::chrono::month{static_cast<unsigned>(local.tm_mon + 1)},
                                  std::chrono::day{static_cast<unsigned>(local.tm_mday)}};
  double days = (std::chrono::sys_days{ymd} - kDayZero).count();
  double second_of_day = local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
  return days + second_of_day / kSecondsPerDay;
}

// Reads the user's LC_TIME locale (the environment's, whatever the process's
// current locale is) once: a time format that writes the hour with %I, %l or
// %r is a 12-hour clock; every other one (%H, %k, %T, %R) a 24-hour clock.
bool RealUses24HourClock() {
  static const bool uses_24_hour = [] {
    locale_t locale = newlocale(LC_TIME_MASK, "", static_cast<locale_t>(0));
    if (locale == static_cast<locale_t>(0)) locale = newlocale(LC_TIME_MASK, "C", locale);
    if (locale == static_cast<locale_t>(0)) return true;
    std::string_view format = nl_langinfo_l(T_FMT, locale);
    bool twelve = format.find("%I") != std::string_view::npos ||
                  format.find("%l") != std::string_view::npos ||
                  format.find("%r") != std::string_view::npos;
    freelocale(locale);
    return !twelve;
  }();
  return uses_24_hour;
}

struct StylePictures {
  std::string_view date, time, month_day, hour_minute, minute_second;
};

// The pictures of TimeStyle 0 to 3; kChineseUnits carries 年 月 日 时 分 秒 as GBK bytes.
constexpr StylePictures kStyles[] = {
    {"yyyy\xC4\xEA"
     "MM\xD4\xC2"
     "dd\xC8\xD5 ",
     "hh\xCA\xB1"
     "mm\xB7\xD6"
     "ss\xC3\xEB",
     "MM\xD4\xC2"
     "dd\xC8\xD5",
     "hh\xCA\xB1"
     "mm\xB7\xD6",
     "mm\xB7\xD6"
     "ss\xC3\xEB"},
    {"yyyy-MM-dd ", "hh:mm:ss", "MM-dd", "hh:mm", "mm:ss"},
    {"yyyy/MM/dd ", "hh/mm/ss", "MM/dd", "hh/mm", "mm/ss"},
    {"yyyyMMdd", "hhmmss", "MMdd", "hhmm", "mmss"},
};

// Every "hh" replaced by "HH", scanning left to right without overlap.
std::string HourTo24(std::string_view picture) {
  std::string out(picture);
  for (std::size_t at = out.find("hh"); at != std::string::npos; at = out.find("hh", at + 2)) {
    out.replace(at, 2, "HH");
  }
  return out;
}

// `picture` without ASCII spaces at both ends.
std::string_view TrimSpaces(std::string_view picture) {
  std::size_t first = picture.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return picture.substr(first, picture.find_last_not_of(' ') - first + 1);
}

}  // namespace

double Now() {
  std::function<double()> now;
  {
    std::lock_guard lock(Hooks().mutex);
    now = Hooks().now;
  }
  return now ? now() : RealNow();
}

bool Uses24HourClock() {
  std::function<bool()> uses_24_hour;
  {
    std::lock_guard lock(Hooks().mutex);
    uses_24_hour = Hooks().uses_24_hour;
  }
  return uses_24_hour ? uses_24_hour() : RealUses24HourClock();
}

void SetClockForTesting(std::function<double()> now, std::function<bool()> uses_24_hour) {
  std::lock_guard lock(Hooks().mutex);
  Hooks().now = std::move(now);
  Hooks().uses_24_hour = std::move(uses_24_hour);
}

Text TimeText(const TimeTextOptions& options) {
  double when = options.time ? *options.time : Now();
  int s = static_cast<int>(options.style.value_or(TimeStyle::kChineseUnits));
  if (s < 0 || s > 3) s = 0;
  const StylePictures& p = kStyles[s];
  std::optional<std::string_view> date_part;
  std::optional<std::string_view> time_part;
  switch (options.kind.value_or(TimeKind::kDateAndTime)) {
    case TimeKind::kDate:
      date_part = TrimSpaces(p.date);
      break;
    case TimeKind::kMonthDay:
      date_part = p.month_day;
      break;
    case TimeKind::kTime:
      time_part = p.time;
      break;
    case TimeKind::kHourMinute:
      time_part = p.hour_minute;
      break;
    case TimeKind::kMinuteSecond:
      time_part = p.minute_second;
      break;
    default:  // kDateAndTime and every number outside 1 … 5
      date_part = p.date;
      time_part = p.time;
      break;
  }
  std::string time_24;
  if (time_part && Uses24HourClock()) {
    time_24 = HourTo24(*time_part);
    time_part = time_24;
  }
  return FormatDateTime(when, date_part, time_part);
}

Text FormatDateTime(double time, std::optional<std::string_view> date_picture,
                    std::optional<std::string_view> time_picture) {
  if (!date_picture && !time_picture) return {};
  CalendarTime t;
  if (!ToCalendar(time, t)) return {};
  Text out;
  if (date_picture && date_picture->size() >= 3)
    out = FormatPicture(*date_picture, t, WriteDateLetter);
  if (time_picture && time_picture->size() >= 3)
    out += FormatPicture(*time_picture, t, WriteTimeLetter);
  return out;
}

Text DateTimeText(double time, std::string_view date_separator, std::string_view time_separator,
                  DateTimeStyle style) {
  if (static_cast<int>(style) < 1 || static_cast<int>(style) > 4) return {};
  CalendarTime t;
  if (!ToCalendar(time, t)) return {};
  Text date;
  AppendNumber(date, t.year, 1);
  date += date_separator;
  AppendNumber(date, t.month, 2);
  date += date_separator;
  AppendNumber(date, t.day, 2);
  Text clock;
  AppendNumber(clock, t.hour, 2);
  clock += time_separator;
  AppendNumber(clock, t.minute, 2);
  clock += time_separator;
  AppendNumber(clock, t.second, 2);
  switch (style) {
    case DateTimeStyle::kTime:
      return clock;
    case DateTimeStyle::kDate:
      return date;
    case DateTimeStyle::kDateSpaceTime:
      return date + " " + clock;
    default:  // kDateTime
      return date + clock;
  }
}

int LocalUtcOffset(std::int64_t unix_time) {
  const std::time_t seconds = static_cast<std::time_t>(unix_time);
  std::tm local{};
  if (localtime_r(&seconds, &local) == nullptr) return 0;
  return static_cast<int>(local.tm_gmtoff);
}

Text ZoneTimeText(std::int64_t unix_time, int utc_offset) {
  // The zone's clock as an automation date: whole seconds, so the rounding
  // to the nearest second gives them back exactly.
  const double time = static_cast<double>(unix_time + utc_offset) / kSecondsPerDay + kUnixDayZero;
  return DateTimeText(time, "-", ":", DateTimeStyle::kDateSpaceTime);
}

Text ZoneTimeWithOffsetText(std::int64_t unix_time, int utc_offset) {
  Text out = ZoneTimeText(unix_time, utc_offset);
  const std::size_t space = out.find(' ');
  if (space == Text::npos) return {};
  out[space] = 'T';
  const int minutes = (utc_offset < 0 ? -utc_offset : utc_offset) / 60;
  out += utc_offset < 0 ? '-' : '+';
  AppendNumber(out, minutes / 60, 2);
  out += ':';
  AppendNumber(out, minutes % 60, 2);
  return out;
}

}  // namespace ferrowick::text
