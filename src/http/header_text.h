// Header text: request and response header lines, each a name, a colon and a
// value, separated by CR LF. Both HTTP clients prepare their header blocks
// with these rules before anything goes on the wire.
#pragma once

#include <string_view>

#include "text/text.h"

namespace ferrowick::http {

// The text with its first byte upper-cased when it is an ASCII letter a to z;
// every other byte stays.
//   CapitalizeFirst("user-agent") == "User-agent"
text::Text CapitalizeFirst(std::string_view text);

// The lines of `header_text` that hold a colon, in order, joined by CR LF with
// no CR LF at the end. The name of a line (the text before its first colon)
// has the first letter of each dash-separated part raised; nothing else
// changes, so the value part is kept byte for byte. A name that ends with "-"
// keeps that dash. Lines without a colon, blank lines included, are dropped.
//   NormalizeHeaders("accept-language: zh-cn\r\nnoise\r\nreferer:abc")
//       == "Accept-Language: zh-cn\r\nReferer:abc"
//   NormalizeHeaders("a--b: 1") == "A--B: 1"
//   NormalizeHeaders("no colon") == ""
text::Text NormalizeHeaders(std::string_view header_text);

// The value of the first line that begins with `name` (exact bytes, letter
// case included): the text after the last `name` + ": " in that line, or empty
// when that line does not hold it. The lookup ends at the first such line.
//   HeaderValue("Host: a\r\nConnection: keep-alive", "Connection") == "keep-alive"
//   HeaderValue("Connections: x\r\nConnection: y", "Connection") == ""
text::Text HeaderValue(std::string_view header_text, std::string_view name);

}  // namespace ferrowick::http
