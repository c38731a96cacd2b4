// The multipart form the posting run sends for each article: the fixed post
// template with its five placeholders, the three header lines, and the
// category id as the form carries it.
#pragma once

#include <optional>
#include <string_view>

#include "text/text.h"

namespace ferrowick::publish {

// The form's boundary; each part starts with "--" and this.
inline constexpr std::string_view kBoundary = "----WebKitFormBoundaryTAWYFqTfp7WwwKrB";

// The post template (Text): sixteen parts, each the delimiter line, a
// Content-Disposition line naming the field in double quotes, an empty line
// and the value line, every line ending in CR LF; then the closing delimiter
// (the delimiter and "--", CR LF). The fields in order: title "[文章标题]",
// titlecolor, img2local "1", as_logid "-1", content "[文章内容]", excerpt,
// sort "[分类ID]", tag, postdate "[发布时间]", alias, password, allow_remark
// "y", token "[token]", ishide, gid "-1", author "2"; the others are empty.
const text::Text& PostTemplate();

// The header text of every post: the Chrome user-agent line, a Referer of the
// write page on the loopback host, and the multipart Content-Type with the
// boundary, joined by CR LF.
const text::Text& PostHeaderText();

// The selected category as the form carries it: the item's text read as an
// integer (leading spaces, an optional sign, digits; what follows is
// ignored) and written back; "0" without a selection, for a text without
// digits, and for a number beyond the int range.
//   CategoryId("12") == "12"; CategoryId(" 007x") == "7"; CategoryId(std::nullopt) == "0"
text::Text CategoryId(const std::optional<text::Text>& selected);

// The template with its placeholders replaced one pair after the other, up
// to 10 times each, ASCII letters compared without case: "[文章标题]" by the
// title, then "[文章内容]" by the content, "[分类ID]" by the category id,
// "[发布时间]" by the publish time and "[token]" by the form token. Values go
// in as they are, so a title holding "[token]" gets the token there too.
text::Text BuildPostBody(std::string_view title, std::string_view content,
                         std::string_view category_id, std::string_view publish_time,
                         std::string_view token);

}  // namespace ferrowick::publish
