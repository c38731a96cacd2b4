// The text handling of the demo blog's emlog pro API, done the way that blog
// and its PHP runtime do it: publish times read like strtotime, dates written
// in the blog's time zone, UTF-8 checks as a strict utf8mb4 database makes
// them, the Markdown rendering of stored content, tag names, the JSON
// escapes of json_encode, and what the upload call learns from a file.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ferrowick::demo_blog {

// The Unix time of a `post_date` text read in a time zone
// `utc_offset_minutes` east of UTC: "YYYY-MM-DD", "YYYY-MM-DD HH:MM[:SS]",
// the same with "/" or a "T", ISO 8601 with "Z" or "+HH:MM", "@EPOCH" and
// "DD Mon YYYY HH:MM[:SS]". nullopt for any other text (a bare epoch too).
std::optional<long long> ProPostTime(std::string_view text, int utc_offset_minutes);

// "YYYY-MM-DD HH:MM:SS" of a Unix time in the blog's time zone.
std::string FormatBlogTime(long long time, int utc_offset_minutes);
// "YYYYMM" of a Unix time in the blog's time zone (the upload folder).
std::string BlogMonth(long long time, int utc_offset_minutes);

// Whether `text` is well-formed UTF-8 (one to four bytes a character).
bool IsUtf8(std::string_view text);
// The offset of the first byte that is not well-formed UTF-8; npos if none.
size_t Utf8ErrorAt(std::string_view text);
// The number of characters of a well-formed UTF-8 text.
size_t Utf8Length(std::string_view text);

// The stored content rendered as the blog's Markdown renderer does it for
// the answers: lines that start with "<" pass unchanged, runs of other lines
// become paragraphs (a single line end inside one becomes "<br />"), "**x**"
// in a paragraph becomes <strong>, a block of lines indented by four spaces
// becomes <pre><code>; the blocks are joined by line ends.
std::string RenderMarkdown(std::string_view text);
// Bracketed text such as "[token]" removed, as the article list's
// description does.
std::string RemoveBracketed(std::string_view text);
// HTML tags removed, as PHP's strip_tags does for simple markup.
std::string StripTags(std::string_view text);
// The tag names of a `tags` field: split at "," and the full-width "，",
// HTML tags stripped, trimmed, empty names left out.
std::vector<std::string> SplitTags(std::string_view text);

// A JSON string literal as PHP's json_encode writes it with unescaped
// Unicode: "/" as "\/", control characters as \n, \t, … or \u00xx.
std::string PhpJsonString(std::string_view text);
// PHP's urlencode: letters, digits and "-_." stay, space as "+", every other
// byte as %XX.
std::string PhpUrlencode(std::string_view text);

// The first `src` of an <img> tag in HTML, or of a Markdown image; empty when
// there is none.
std::string FirstImage(std::string_view content);

// Lowercase hex MD5 of a text.
std::string Md5Hex(std::string_view text);

// What the upload call sniffs from a file's bytes: the MIME type, and the
// width and height of a PNG, JPEG or GIF (0 for anything else).
struct FileFacts {
  std::string mime_type;
  int width = 0;
  int height = 0;
};
FileFacts SniffFile(std::string_view bytes);

// The Content-Type a stored upload is served with, by its extension.
std::string ContentTypeForExtension(std::string_view extension);

}  // namespace ferrowick::demo_blog
