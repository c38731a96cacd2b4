// What the blog's save page asks its database, and what a MariaDB answers
// when it refuses: the repeat check and the insert of a post as the save page
// writes them (values escaped with AddSlashes), the publish time as the Unix
// time it stores, and the error texts the database gives for an empty date
// and for text its connection's character set cannot hold.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace ferrowick::demo_blog {

// The values of one post as the save page hands them to the database: text
// fields as posted and trimmed (not yet escaped), `date` the Unix time as
// text or empty when the publish time could not be read, `allow_remark` and
// `hide` as the save page resolved them ("n" when not given).
struct PostRow {
  std::string title, alias, content, excerpt;
  std::string author;  // the integer, as text
  std::string sortid;  // the integer, as text
  std::string date;
  std::string allow_remark, hide;
  std::string password;
};

// The Unix time of a publish time "YYYY-MM-DD", "YYYY-MM-DD HH:MM" or
// "YYYY-MM-DD HH:MM:SS" read in a time zone `utc_offset_minutes` east of UTC;
// nullopt for any other text (the blog then writes an empty date).
//   PostTime("2026-12-22 10:50:00", 480) == 1797907800
std::optional<long long> PostTime(std::string_view postdate, int utc_offset_minutes);

// The offset of the first byte of `text` that does not start a well-formed
// character of MySQL's 3-byte `utf8` (UTF-8 of one to three bytes): the lead
// byte of a 4-byte character, or of any ill-formed sequence. npos when the
// whole text is well formed.
size_t Utf8mb3ErrorAt(std::string_view text);

// The bytes of a refused string value as the database quotes them in its
// error: the first six bytes, printable ASCII as it is and any other byte as
// \xHH, then "..." when more bytes follow.
//   PrintableValue("\xF0\x9F\x98\x80\xE6\xB5\x8B") == "\\xF0\\x9F\\x98\\x80\\xE6\\xB5..."
std::string PrintableValue(std::string_view bytes);

// The repeat check the save page runs before it inserts a post.
std::string RepeatCheckSql(const PostRow& row);

// The insert of a new post.
std::string InsertSql(const PostRow& row);

// The error the database answers the repeat check with when the title holds
// text the 3-byte connection cannot hold.
std::string TitleCollationError();

// The error the database answers the insert with, or nullopt when it takes
// the row. The columns are checked in the insert's order and the first one
// that fails is named: a text the 3-byte connection cannot hold (only when
// `utf8mb3`), or the empty date.
std::optional<std::string> InsertError(const PostRow& row, bool utf8mb3);

// The text of the message page the blog shows when a statement fails: the
// statement and the database's error, neither escaped, as the blog writes
// them.
std::string SqlFailureMessage(std::string_view sql, std::string_view error);

}  // namespace ferrowick::demo_blog
