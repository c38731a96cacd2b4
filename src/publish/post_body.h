// The multipart form the posting run sends for each article: its sixteen
// fields, each value built on its own, a fresh boundary per post, the three
// header lines, and the category id as the form carries it.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "text/text.h"

namespace ferrowick::publish {

// Every boundary starts with this, as a browser's does.
inline constexpr std::string_view kBoundaryPrefix = "----WebKitFormBoundary";
// The boundary of the form as a browser once sent it; every post now gets a
// fresh one (NewBoundary), and this stays for comparing bodies with that form.
inline constexpr std::string_view kCapturedBoundary = "----WebKitFormBoundaryTAWYFqTfp7WwwKrB";

// The form's field names in the order they are sent.
inline constexpr std::array<std::string_view, 16> kFieldNames = {
    "title",    "titlecolor", "img2local", "as_logid",     "content", "excerpt", "sort", "tag",
    "postdate", "alias",      "password",  "allow_remark", "token",   "ishide",  "gid",  "author"};

// What one post carries besides the fixed values. All are Text; each goes
// into its own field and nowhere else, and no value is ever searched for
// another's placeholder.
struct PostFields {
  std::string_view title;
  std::string_view content;
  std::string_view category_id;
  std::string_view publish_time;
  std::string_view token;
  bool draft = false;  // the ishide field carries "y": the blog keeps the post as a draft
};

// The sixteen values in UTF-8, in the order of kFieldNames: title, "",
// "1", "-1", content, "", category id, "", publish time, "", "", "y",
// token, "" (or "y" for a draft), "-1", "2".
std::array<std::string, 16> PostValues(const PostFields& fields);

// Whether the field at `index` of kFieldNames is the title or the content,
// whose characters beyond the BMP go as numeric references.
constexpr bool IsReferencedField(std::size_t index) { return index == 0 || index == 4; }

// "----WebKitFormBoundary" and 16 letters and digits drawn from the system's
// random source, new on every call.
std::string NewBoundary();

// The first boundary from `candidate` that occurs in none of `values`, so no
// value can hold a line that ends its part. (A numeric reference adds only
// "&", "#", "x", hex digits and ";", so a boundary that is in no value is in
// no referenced value either.)
std::string ChooseBoundary(const std::array<std::string, 16>& values,
                           const std::function<std::string()>& candidate = NewBoundary);

// The body on the wire (UTF-8): sixteen parts, each the delimiter line ("--"
// and the boundary), a Content-Disposition line naming the field in double
// quotes, an empty line and the value line, every line ending in CR LF; then
// the closing delimiter (the delimiter and "--", CR LF). The title and the
// content have every character beyond the BMP written as a numeric reference
// (AppendReferencingBeyondBmp), so a blog on a three-byte database keeps
// them; the other values go as they are.
text::Bytes AssemblePostBody(const std::array<std::string, 16>& values, std::string_view boundary);

// PostValues assembled with `boundary`.
text::Bytes BuildPostBody(const PostFields& fields, std::string_view boundary);

// One post ready to send: its body and the boundary chosen for it.
struct PostForm {
  std::string boundary;
  text::Bytes body;
};
// PostValues assembled with a fresh boundary that occurs in none of them.
PostForm BuildPostForm(const PostFields& fields);

// The header text of a post with `boundary`: the Chrome user-agent line, a
// Referer of the write page on the loopback host, and the multipart
// Content-Type with the boundary, joined by CR LF.
text::Text PostHeaderText(std::string_view boundary);

// The selected category as the form carries it: the item's text read as an
// integer (leading spaces, an optional sign, digits; what follows is
// ignored) and written back; "0" without a selection, for a text without
// digits, and for a number beyond the int range.
//   CategoryId("12") == "12"; CategoryId(" 007x") == "7"; CategoryId(std::nullopt) == "0"
text::Text CategoryId(const std::optional<text::Text>& selected);

}  // namespace ferrowick::publish
