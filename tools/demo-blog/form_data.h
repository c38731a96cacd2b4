// The request parsing and the escapes of the demo blog, done the way the
// blog's PHP runtime does them: cookies, percent decoding, multipart form
// bodies, and the HTML, JSON and SQL-string escapes of its answers.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ferrowick::demo_blog {

using Fields = std::vector<std::pair<std::string, std::string>>;  // also in demo_blog.h

// Percent escapes decoded and "+" turned into a space; a "%" not followed by
// two hex digits stays as it is.
//   DecodeFormValue("a%7C%7Cb+c%") == "a||b c%"
std::string DecodeFormValue(std::string_view text);

// The fields of an application/x-www-form-urlencoded body, in order, names
// and values decoded by DecodeFormValue. A piece without "=" is a field with
// an empty value; empty pieces are left out.
//   ParseUrlencoded("user=a&pw=%26%3D+") == {{"user", "a"}, {"pw", "&= "}}
Fields ParseUrlencoded(std::string_view body);

// A cookie value as the blog's runtime writes it: letters, digits and "-._"
// stay, a space becomes "+", every other byte %XX with capital hex digits.
//   EncodeCookieValue("admin||x") == "admin%7C%7Cx"
std::string EncodeCookieValue(std::string_view value);

// The cookies of a Cookie header value ("a=1; b=2"), names and values
// trimmed of spaces and values percent-decoded; the first of two cookies of
// one name wins. A piece without "=" is left out.
Fields ParseCookies(std::string_view header);

// The value of the first entry named `name`; nullopt when there is none.
std::optional<std::string> FindField(const Fields& fields, std::string_view name);

// The boundary parameter of a multipart/form-data Content-Type value, quotes
// removed; empty when there is none.
std::string MultipartBoundary(std::string_view content_type);

// The form fields of a multipart body, in order. Like the blog's runtime it
// accepts line ends of CR LF or LF alone: a part's headers end at the first
// empty line, and its value ends before the line end that precedes the next
// delimiter. A part without a name is left out. nullopt when the body does
// not start with the delimiter.
std::optional<Fields> ParseMultipart(std::string_view body, std::string_view boundary);

// One part of a multipart body: its name, the file name and Content-Type of a
// file part (empty for a plain field), and its value byte for byte.
struct FormPart {
  std::string name;
  std::string filename;
  bool has_filename = false;  // the part's Content-Disposition names a file
  std::string content_type;
  std::string value;
};

// The parts of a multipart body, read as ParseMultipart reads them (parts
// without a name are left out); nullopt when the body does not start with
// the delimiter.
std::optional<std::vector<FormPart>> ParseMultipartParts(std::string_view body,
                                                         std::string_view boundary);

// & < > " and ' as HTML entities.
std::string HtmlEscape(std::string_view text);

// A JSON string literal, quotes included; control characters as \u00XX.
std::string JsonString(std::string_view text);

// Backslashes before ' " \ and NUL, as the blog escapes values for its SQL.
std::string AddSlashes(std::string_view text);

// ASCII spaces, tabs, CR, LF, NUL and vertical tabs removed at both ends.
std::string TrimPhp(std::string_view text);

// The leading integer of a text as the blog reads numbers: optional spaces, a
// sign and digits, clamped to the int range; 0 when there are none.
int IntVal(std::string_view text);

}  // namespace ferrowick::demo_blog
