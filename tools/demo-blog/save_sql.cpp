/*
 * Builds the SQL text of a post's repeat check and insert, and predicts the error text a database
 * would answer with, without running anything. A PostRow carries the values: PostTime yields the
 * number behind its `date`, the SQL builders quote the row, and InsertError checks the same row in
 * column order. Utf8mb3ErrorAt finds where a value stops fitting, and PrintableValue shows the
 * bytes from there. SqlFailureMessage joins a statement and an error into the page text.
 */
#include "demo-blog/save_sql.h"

#include <ctime>
#include <initializer_list>

#include "demo-blog/form_data.h"

namespace ferrowick::demo_blog {
namespace {

// Checks the bounds itself, so callers can ask for a position past the end and get false. `value`
// may hold a partial number after a failure.
bool Digits(std::string_view text, size_t pos, size_t n, int& value) {
  if (pos + n > text.size()) return false;
  value = 0;
  for (size_t i = pos; i < pos + n; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + (text[i] - '0');
  }
  return true;
}

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The values of the insert, in its column order, quoted and escaped.
std::string InsertValues(const PostRow& row) {
  return "'" + AddSlashes(row.title) + "','" + AddSlashes(row.alias) + "','" +
         AddSlashes(row.content) + "','" + AddSlashes(row.excerpt) + "','" + row.author + "','" +
         row.sortid + "','" + row.date + "','n','n','" + AddSlashes(row.allow_remark) + "','" +
         AddSlashes(row.hide) + "','y','" + AddSlashes(row.password) + "'";
}

std::string WrongStringValue(std::string_view value, size_t at, std::string_view column) {
  return "Incorrect string value: '" + PrintableValue(value.substr(at)) +
         "' for column `emlog`.`emlog_blog`.`" + std::string(column) + "` at row 1";
}

}  // namespace

// Accepts lengths of 10, 16 and 19 with fixed positions, and checks digits but not ranges.
std::optional<long long> PostTime(std::string_view text, int utc_offset_minutes) {
  std::tm parts{};
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  if (!(text.size() >= 10 && Digits(text, 0, 4, year) && text[4] == '-' &&
        Digits(text, 5, 2, month) && text[7] == '-' && Digits(text, 8, 2, day))) {
    return std::nullopt;
  }
  if (text.size() > 10) {
    if (!(text.size() >= 16 && text[10] == ' ' && Digits(text, 11, 2, hour) && text[13] == ':' &&
          Digits(text, 14, 2, minute))) {
      return std::nullopt;
    }
    if (text.size() != 16 && !(text.size() == 19 && text[16] == ':' && Digits(text, 17, 2, second)))
      return std::nullopt;
  }
  // tm counts years from 1900 and months from 0. timegm carries values that are too large, so
  // "2026-13-01" becomes 2027-01-01. It reads the fields as UTC, which is why the offset is
  // subtracted: "1970-01-01 08:00" at 480 gives 0.
  parts.tm_year = year - 1900;
  parts.tm_mon = month - 1;
  parts.tm_mday = day;
  parts.tm_hour = hour;
  parts.tm_min = minute;
  parts.tm_sec = second;
  return static_cast<long long>(timegm(&parts)) - static_cast<long long>(utc_offset_minutes) * 60;
}

size_t Utf8mb3ErrorAt(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    auto at = [&](size_t k) { return static_cast<unsigned char>(text[i + k]); };
    if (lead < 0x80) {
      i += 1;
    } else if (lead >= 0xC2 && lead < 0xE0 && i + 1 < text.size() && IsContinuation(at(1))) {
      i += 2;
    } else if (lead >= 0xE0 && lead < 0xF0 && i + 2 < text.size() && IsContinuation(at(1)) &&
               IsContinuation(at(2)) && (lead >= 0xE1 || at(1) >= 0xA0)) {
      i += 3;
    } else {
      return i;
    }
  }
  return std::string_view::npos;
}

std::string PrintableValue(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  constexpr size_t kShown = 6;
  std::string out;
  // The limit counts bytes, not characters, so it can cut one in half. Exactly six bytes are shown
  // without the dots.
  for (size_t i = 0; i < bytes.size() && i < kShown; ++i) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if (byte >= 0x20 && byte <= 0x7F) {
      out += static_cast<char>(byte);
    } else {
      out += "\\x";
      out += kHex[byte >> 4];
      out += kHex[byte & 0x0F];
    }
  }
  if (bytes.size() > kShown) out += "...";
  return out;
}

std::string RepeatCheckSql(const PostRow& row) {
  return "SELECT gid FROM emlog_blog WHERE title='" + AddSlashes(row.title) + "' and date='" +
         row.date + "' LIMIT 1";
}

std::string InsertSql(const PostRow& row) {
  // A new column must be added both here and in InsertValues. The odd spaces around top and sortop
  // are part of the statement, which SqlFailureMessage can show word for word.
  return "INSERT INTO emlog_blog (title,alias,content,excerpt,author,sortid,date,top ,sortop "
         ",allow_remark,hide,checked,password) VALUES (" +
         InsertValues(row) + ")";
}

std::string TitleCollationError() {
  return "Illegal mix of collations (utf8mb4_general_ci,IMPLICIT) and "
         "(utf8mb3_general_ci,COERCIBLE) for operation '='";
}

// The order of the checks decides which error is named: with a bad title and an empty date the
// title is reported, but an empty date comes before a bad password. The date is checked whatever
// `utf8mb3` says.
std::optional<std::string> InsertError(const PostRow& row, bool utf8mb3) {
  // The text columns before the date, in the insert's order.
  if (utf8mb3) {
    struct Column {
      const std::string* value;
      const char* name;
    };
    for (const Column& column :
         {Column{&row.title, "title"}, Column{&row.alias, "alias"}, Column{&row.content, "content"},
          Column{&row.excerpt, "excerpt"}}) {
      if (size_t at = Utf8mb3ErrorAt(*column.value); at != std::string_view::npos)
        return WrongStringValue(*column.value, at, column.name);
    }
  }
  if (row.date.empty())
    return std::string(
        "Incorrect integer value: '' for column `emlog`.`emlog_blog`.`date` at row 1");
  if (utf8mb3) {
    if (size_t at = Utf8mb3ErrorAt(row.password); at != std::string_view::npos)
      return WrongStringValue(row.password, at, "password");
  }
  return std::nullopt;
}

std::string SqlFailureMessage(std::string_view sql, std::string_view error) {
  return "SQL语句执行错误: " + std::string(sql) + "<br />" + std::string(error);
}

}  // namespace ferrowick::demo_blog
