/*
 * Turns post text, times and file bytes into the strings and facts a PHP blog would give, by
 * hand-written parsing and formatting. The functions share no mutable state: each takes its input
 * whole and returns a new value, so they can be called in any order. Times go in through
 * ProPostTime, which subtracts the zone offset, and come out through BlogParts, which adds it
 * back. Text is handled as bytes, and Utf8ErrorAt is the one strict check, used by IsUtf8 and
 * through it by SniffFile. Input that can't be read gives nullopt, npos, an empty string or a
 * fallback type.
 */
#include "demo-blog/pro_text.h"

#include <openssl/evp.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <regex>

#include "demo-blog/form_data.h"

namespace ferrowick::demo_blog {
namespace {

// Counts days from 1970-01-01 using years that start in March, so a leap day falls at the end of
// its year and needs no special case. January and February therefore belong to the year before.
// For 1970-01-01, y becomes 1969, era 4, yoe 369, doy 306 and doe 135080; 4 * 146097 + 135080 -
// 719468 is 0.
long long DaysFromCivil(long long y, unsigned m, unsigned d) {
  y -= m <= 2;
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<long long>(doe) - 719468;
}

// Shifts the time by the offset and splits it as if it were UTC, so the result doesn't depend on
// the time zone of the machine.
std::tm BlogParts(long long time, int utc_offset_minutes) {
  std::time_t local = static_cast<std::time_t>(time + utc_offset_minutes * 60LL);
  std::tm parts{};
  gmtime_r(&local, &parts);
  return parts;
}

// An optional group that took no part in a match reads as empty and counts as 0, which is how a
// date without a time becomes midnight. The patterns allow at most four digits, so stoi can't
// overflow.
int Number(const std::string& text) { return text.empty() ? 0 : std::stoi(text); }

// Days are checked against 31 in every month and hour 24 is let through, because Compose carries
// the excess over: 2025-02-30 becomes 2025-03-02, and 24:00:00 becomes midnight of the next day.
bool ValidDate(int year, int month, int day, int hour, int minute, int second) {
  return year >= 1000 && month >= 1 && month <= 12 && day >= 1 && day <= 31 && hour <= 24 &&
         minute <= 59 && second <= 59;
}

std::optional<long long> Compose(int year, int month, int day, int hour, int minute, int second,
                                 int offset_minutes) {
  if (!ValidDate(year, month, day, hour, minute, second)) return std::nullopt;
  long long days = DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
  // The fields are local time, so an offset east of UTC is taken away: 1970-01-01 08:00:00 at 480
  // minutes is 28800 - 28800 = 0.
  return days * 86400 + hour * 3600LL + minute * 60LL + second - offset_minutes * 60LL;
}

}  // namespace

// Tries three patterns in turn, each against the whole trimmed text. A text that matches the
// numeric form is settled there, even when Compose then refuses its values.
std::optional<long long> ProPostTime(std::string_view input, int utc_offset_minutes) {
  const std::string text = TrimPhp(input);
  // No form it reads is longer; the patterns need not see more.
  if (text.size() > 64) return std::nullopt;
  // The match holds iterators into `text`, so that string must stay alive and unchanged while
  // groups are read.
  std::smatch m;
  // Fifteen digits always fit a long long, so stoll can't throw. An epoch is already absolute, and
  // the offset isn't applied to it.
  static const std::regex kEpoch(R"(@(-?[0-9]{1,15}))");
  if (std::regex_match(text, m, kEpoch)) return std::stoll(m[1]);
  // Groups 1 to 3 are the date, 4 to 6 the optional time and 7 the optional zone, which may also
  // follow a bare date. Adding a group would shift the indexes used below.
  static const std::regex kNumeric(
      R"(([0-9]{4})[-/]([0-9]{1,2})[-/]([0-9]{1,2})(?:[ T]([0-9]{1,2}):([0-9]{2})(?::([0-9]{2}))?)?(Z|[+-][0-9]{2}:?[0-9]{2})?)");
  if (std::regex_match(text, m, kNumeric)) {
    // A zone written in the text replaces the caller's offset rather than adding to it.
    int offset = utc_offset_minutes;
    const std::string zone = m[7];
    if (zone == "Z") {
      offset = 0;
    } else if (!zone.empty()) {
      // The pattern leaves exactly four digits once the colon is dropped, so both substr calls are
      // in range. The sign covers hours and minutes together: "-05:30" gives -(5 * 60 + 30) =
      // -330.
      std::string digits;
      for (char c : zone.substr(1)) {
        if (c != ':') digits += c;
      }
      offset = (std::stoi(digits.substr(0, 2)) * 60 + std::stoi(digits.substr(2, 2))) *
               (zone[0] == '-' ? -1 : 1);
    }
    return Compose(Number(m[1]), Number(m[2]), Number(m[3]), Number(m[4]), Number(m[5]),
                   Number(m[6]), offset);
  }
  // Only the first three letters of the month are captured, and the lowercase letters after them
  // are skipped, so "5 January 2026" is looked up as "jan". A name that isn't in the table falls
  // through to nullopt.
  static const std::regex kWords(
      R"(([0-9]{1,2}) ([A-Za-z]{3})[a-z]* ([0-9]{4})(?: ([0-9]{1,2}):([0-9]{2})(?::([0-9]{2}))?)?)");
  if (std::regex_match(text, m, kWords)) {
    static constexpr const char* kMonths[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                              "jul", "aug", "sep", "oct", "nov", "dec"};
    std::string name = m[2];
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (int i = 0; i < 12; ++i) {
      if (name == kMonths[i]) {
        return Compose(Number(m[3]), i + 1, Number(m[1]), Number(m[4]), Number(m[5]), Number(m[6]),
                       utc_offset_minutes);
      }
    }
  }
  return std::nullopt;
}

std::string FormatBlogTime(long long time, int utc_offset_minutes) {
  std::tm parts = BlogParts(time, utc_offset_minutes);
  // A four-digit year needs 19 characters and the terminator; the rest leaves room for the longer
  // years that a 15-digit epoch can reach.
  char buffer[32];
  std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", &parts);
  return buffer;
}

std::string BlogMonth(long long time, int utc_offset_minutes) {
  std::tm parts = BlogParts(time, utc_offset_minutes);
  char buffer[16];
  std::strftime(buffer, sizeof buffer, "%Y%m", &parts);
  return buffer;
}

// Walks one character at a time and reports the offset of its lead byte, even when a later byte is
// the bad one. In "a\xE4\xB8" the three-byte character at 1 runs past the end, so the answer is 1.
size_t Utf8ErrorAt(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    size_t length;
    // Only the second byte has a range that depends on the lead. The narrowed limits refuse
    // overlong forms after E0 and F0, surrogates after ED, and values above U+10FFFF after F4.
    unsigned char low = 0x80, high = 0xBF;
    if (c < 0x80) {
      ++i;
      continue;
    } else if (c >= 0xC2 && c <= 0xDF) {
      length = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
      length = 3;
      if (c == 0xE0) low = 0xA0;
      if (c == 0xED) high = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      length = 4;
      if (c == 0xF0) low = 0x90;
      if (c == 0xF4) high = 0x8F;
    } else {
      // Reached by a stray continuation byte, by C0 and C1, which could only start overlong forms,
      // and by F5 and above.
      return i;
    }
    if (i + length > text.size()) return i;
    for (size_t k = 1; k < length; ++k) {
      const unsigned char next = static_cast<unsigned char>(text[i + k]);
      if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF)) return i;
    }
    i += length;
  }
  return std::string_view::npos;
}

bool IsUtf8(std::string_view text) { return Utf8ErrorAt(text) == std::string_view::npos; }

// Counts the bytes that aren't continuation bytes, one for each character. The text isn't checked
// here, so the count means characters only after IsUtf8 has accepted it.
size_t Utf8Length(std::string_view text) {
  size_t count = 0;
  for (char c : text) {
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
  }
  return count;
}

namespace {

// "**x**" as <strong>x</strong>, for x without a "*".
std::string Strong(std::string_view line) {
  std::string out;
  size_t pos = 0;
  while (pos < line.size()) {
    const size_t open = line.find("**", pos);
    if (open == std::string_view::npos) break;
    const size_t close = line.find("**", open + 2);
    if (close == std::string_view::npos) break;
    const std::string_view inner = line.substr(open + 2, close - open - 2);
    // A failed pair gives up just its first star, so the next try can start one byte later:
    // "***a**" first sees "*a" inside, writes "*", and then finds "a", giving
    // "*<strong>a</strong>".
    if (inner.empty() || inner.find('*') != std::string_view::npos) {
      out += line.substr(pos, open + 1 - pos);
      pos = open + 1;
      continue;
    }
    out += line.substr(pos, open - pos);
    out += "<strong>" + std::string(inner) + "</strong>";
    pos = close + 2;
  }
  out += line.substr(pos);
  return out;
}

}  // namespace

// Splits the text into lines, then sorts each line into an open paragraph, an open code block or a
// finished block. For example, "a\nb\n\n    c" gives "<p>a<br />\nb</p>" and
// "<pre><code>c</code></pre>", joined by a line end.
std::string RenderMarkdown(std::string_view text) {
  std::vector<std::string> lines;
  size_t pos = 0;
  // The `<=` gives the piece after the last line end its turn, even when it is empty. An empty
  // line only flushes, so it adds no block.
  while (pos <= text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string line(text.substr(pos, end - pos));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    pos = end + 1;
  }
  std::vector<std::string> blocks;
  std::string paragraph;
  std::string code;
  // At most one of `paragraph` and `code` is filled at any time, because code starts only with no
  // paragraph open and a paragraph flushes code first. Otherwise the order of the two pushes could
  // swap blocks.
  auto flush = [&] {
    if (!paragraph.empty()) blocks.push_back("<p>" + paragraph + "</p>");
    if (!code.empty()) blocks.push_back("<pre><code>" + HtmlEscape(code) + "</code></pre>");
    paragraph.clear();
    code.clear();
  };
  for (const std::string& line : lines) {
    const std::string trimmed = TrimPhp(line);
    if (trimmed.empty()) {
      // Indentation is tested on the raw line, since trimming removes it, and before the "<" test,
      // so indented markup becomes code. Both tests need an empty paragraph: inside one, such
      // lines simply continue it.
      flush();
    } else if (line.rfind("    ", 0) == 0 && paragraph.empty()) {
      if (!code.empty()) code += "\n";
      code += line.substr(4);
    } else if (trimmed.front() == '<' && paragraph.empty()) {
      flush();
      blocks.push_back(line);
    } else {
      if (!code.empty()) flush();
      if (!paragraph.empty()) paragraph += "<br />\n";
      paragraph += Strong(trimmed);
    }
  }
  flush();
  std::string out;
  for (size_t i = 0; i < blocks.size(); ++i) {
    if (i > 0) out += "\n";
    out += blocks[i];
  }
  return out;
}

std::string RemoveBracketed(std::string_view text) {
  // One pass: the first "[" since the last "]" or line end opens a bracketed
  // text, which the next "]" on the same line closes.
  std::string out;
  out.reserve(text.size());
  // The bracketed text is copied to `out` as it comes and cut off again at "]", so an unclosed "["
  // needs no repair. "x[a[b]c" gives "xc", as the inner "[" doesn't move the mark.
  size_t open = std::string::npos;  // where in `out` the open bracket is
  for (char c : text) {
    if (c == '[' && open == std::string::npos) {
      open = out.size();
    } else if (c == '\n') {
      open = std::string::npos;
    } else if (c == ']' && open != std::string::npos) {
      out.resize(open);
      open = std::string::npos;
      continue;
    }
    out += c;
  }
  return out;
}

// A ">" outside a tag is kept, while a "<" that is never closed drops everything after it.
std::string StripTags(std::string_view text) {
  std::string out;
  bool in_tag = false;
  for (char c : text) {
    if (c == '<') {
      in_tag = true;
    } else if (c == '>' && in_tag) {
      in_tag = false;
    } else if (!in_tag) {
      out += c;
    }
  }
  return out;
}

std::vector<std::string> SplitTags(std::string_view text) {
  std::string all(text);
  // The search resumes at the comma just written, which can't match the full-width one again, so
  // the loop ends.
  for (size_t at = all.find("，"); at != std::string::npos; at = all.find("，", at)) {
    all.replace(at, std::strlen("，"), ",");
  }
  std::vector<std::string> names;
  size_t pos = 0;
  while (pos <= all.size()) {
    size_t comma = all.find(',', pos);
    if (comma == std::string::npos) comma = all.size();
    // Trimming comes after stripping, so a piece holding only tags or blanks ends up empty and is
    // dropped. "a，<b>b</b>,,c" gives a, b and c; repeated names are kept.
    std::string name = TrimPhp(StripTags(all.substr(pos, comma - pos)));
    if (!name.empty()) names.push_back(name);
    pos = comma + 1;
  }
  return names;
}

std::string PhpJsonString(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    const unsigned char u = static_cast<unsigned char>(c);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '/':
        out += "\\/";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      default:
        // The test uses the unsigned byte; where char is signed, UTF-8 bytes would be negative and
        // get escaped as control characters.
        if (u < 0x20) {
          char buffer[8];
          std::snprintf(buffer, sizeof buffer, "\\u%04x", u);
          out += buffer;
        } else {
          out += c;
        }
    }
  }
  out += '"';
  return out;
}

std::string PhpUrlencode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char c : text) {
    const unsigned char u = static_cast<unsigned char>(c);
    // The check for ASCII comes first so that no locale can make isalnum keep a high byte. "a b/é"
    // becomes "a+b%2F%C3%A9".
    if ((u < 0x80 && std::isalnum(u)) || c == '-' || c == '_' || c == '.') {
      out += c;
    } else if (c == ' ') {
      out += '+';
    } else {
      out += '%';
      out += kHex[u >> 4];
      out += kHex[u & 15];
    }
  }
  return out;
}

namespace {

// The `src` of the first <img> tag, and where the tag starts; npos when
// there is none.
std::pair<size_t, std::string> FirstImgTag(std::string_view content) {
  for (size_t at = 0; (at = content.find('<', at)) != std::string_view::npos; ++at) {
    if (content.size() - at < 5) break;
    std::string name(content.substr(at + 1, 3));
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (name != "img") continue;
    const size_t end = content.find('>', at);
    // A tag that is never closed runs to the end of the content. An img tag without a quoted
    // `src=` is passed over and the search goes on with the next "<".
    const std::string_view tag = content.substr(at, end == std::string_view::npos ? end : end - at);
    const size_t src = tag.find("src=");
    if (src == std::string_view::npos || src + 5 > tag.size()) continue;
    const char quote = tag[src + 4];
    if (quote != '"' && quote != '\'') continue;
    const size_t close = tag.find(quote, src + 5);
    if (close == std::string_view::npos) continue;
    return {at, std::string(tag.substr(src + 5, close - src - 5))};
  }
  return {std::string_view::npos, {}};
}

// The address of the first Markdown image "![alt](address)", and where it
// starts; npos when there is none.
std::pair<size_t, std::string> FirstMarkdownImage(std::string_view content) {
  for (size_t at = 0; (at = content.find("![", at)) != std::string_view::npos; ++at) {
    const size_t bracket = content.find("](", at + 2);
    // Any later "![" would need a "](" even further on, so the search can stop; the same holds for
    // the missing ")" below.
    if (bracket == std::string_view::npos) break;
    if (content.substr(at + 2, bracket - at - 2).find_first_of("]\n") != std::string_view::npos)
      continue;
    const size_t close = content.find(')', bracket + 2);
    if (close == std::string_view::npos) break;
    std::string_view address = content.substr(bracket + 2, close - bracket - 2);
    // Cuts off a title after the address: `a.png "x"` gives a.png.
    address = address.substr(0, address.find_first_of(" \t\n"));
    if (!address.empty()) return {at, std::string(address)};
  }
  return {std::string_view::npos, {}};
}

}  // namespace

std::string FirstImage(std::string_view content) {
  auto img = FirstImgTag(content);
  auto markdown = FirstMarkdownImage(content);
  // npos is the largest size_t, so a kind that wasn't found loses to one that was. When both are
  // missing they tie, and the string returned is empty.
  return img.first <= markdown.first ? img.second : markdown.second;
}

std::string Md5Hex(std::string_view text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (unsigned int i = 0; i < length; ++i) {
    out += kHex[digest[i] >> 4];
    out += kHex[digest[i] & 15];
  }
  return out;
}

namespace {

// Reads two bytes, high byte first. The caller must make sure that `at + 1` is inside the data.
int Big16(std::string_view b, size_t at) {
  return (static_cast<unsigned char>(b[at]) << 8) | static_cast<unsigned char>(b[at + 1]);
}

}  // namespace

// Signatures are tested before text because some, such as "GIF89a" and the zip one, are valid
// UTF-8 themselves. Empty input has no NUL and is valid UTF-8, so it counts as text/plain.
FileFacts SniffFile(std::string_view b) {
  FileFacts facts;
  if (b.size() >= 24 && b.substr(0, 8) == "\x89PNG\r\n\x1a\n") {
    facts.mime_type = "image/png";
    facts.width = (Big16(b, 16) << 16) | Big16(b, 18);
    facts.height = (Big16(b, 20) << 16) | Big16(b, 22);
  } else if (b.size() >= 10 && (b.substr(0, 6) == "GIF87a" || b.substr(0, 6) == "GIF89a")) {
    facts.mime_type = "image/gif";
    // GIF stores sizes low byte first, unlike PNG and JPEG: bytes 40 01 are 64 + 256 = 320.
    facts.width = static_cast<unsigned char>(b[6]) | (static_cast<unsigned char>(b[7]) << 8);
    facts.height = static_cast<unsigned char>(b[8]) | (static_cast<unsigned char>(b[9]) << 8);
  } else if (b.size() >= 3 && b.substr(0, 3) == "\xFF\xD8\xFF") {
    facts.mime_type = "image/jpeg";
    size_t at = 2;
    // Needing `at + 9` inside the data keeps the reads up to `at + 8` in bounds. If no frame
    // header turns up, the size stays 0 by 0.
    while (at + 9 < b.size() && static_cast<unsigned char>(b[at]) == 0xFF) {
      const unsigned char marker = static_cast<unsigned char>(b[at + 1]);
      // C4, C8 and CC lie in the frame range but don't start a frame, so reading a size from them
      // would give nonsense.
      const bool frame =
          marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
      if (frame) {
        facts.height = Big16(b, at + 5);
        facts.width = Big16(b, at + 7);
        break;
      }
      // The stored length counts its own two bytes but not the two marker bytes: a segment at 2
      // with length 16 leads to 20.
      at += 2 + static_cast<size_t>(Big16(b, at + 2));
    }
  } else if (b.size() >= 4 && b.substr(0, 4) == std::string_view("PK\x03\x04", 4)) {
    facts.mime_type = "application/zip";
  } else if (b.find('\0') == std::string_view::npos && IsUtf8(b)) {
    facts.mime_type = "text/plain";
  } else {
    facts.mime_type = "application/octet-stream";
  }
  return facts;
}

// Compares exactly, so the extension must come in lowercase and without its dot. The bytes aren't
// looked at, and the answer may differ from SniffFile's.
std::string ContentTypeForExtension(std::string_view extension) {
  if (extension == "png") return "image/png";
  if (extension == "jpg" || extension == "jpeg") return "image/jpeg";
  if (extension == "gif") return "image/gif";
  if (extension == "zip") return "application/zip";
  return "application/octet-stream";
}

}  // namespace ferrowick::demo_blog
