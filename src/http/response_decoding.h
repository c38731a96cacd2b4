// Turning a response body into Text: the body as it arrives, re-encoded only
// when a meta tag in its first 1024 bytes declares another character set.
#pragma once

#include <string_view>

#include "text/text.h"

namespace ferrowick::http {

// The body up to its first zero byte, unless the first 1024 bytes of that hold
// a tag matching <meta.+?charset=[^\w]?([-\w]+) (letter case ignored, "." not
// crossing a line feed) whose name is neither "gbk" nor "gb2312" (exact lower
// case) and is known to ICU under any alias and letter case: then the whole
// body, zero bytes included, decoded from that set. An unknown name leaves the
// body as it is. Characters GBK cannot hold keep their GB18030 form.
//   DecodeResponseText("<meta charset='utf-8'>\xE4\xB8\xAD") == "<meta charset='utf-8'>\xD6\xD0"
// Safe to call from several threads at once: the pattern is compiled once and
// shared read-only, and each thread keeps its own match data and converters.
text::Text DecodeResponseText(std::string_view body);

}  // namespace ferrowick::http
