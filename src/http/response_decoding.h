// Turning a response body into Text: the body as it arrives, re-encoded only
// when a meta tag in its first 1024 bytes declares another character set.
#pragma once

#include <string_view>

#include "text/text.h"

namespace ferrowick::http {

// The body up to its first zero byte, unless the first 1024 bytes hold a meta
// charset declaration naming a set other than "gbk" or "gb2312" (exact lower
// case) that ICU knows: then the whole body decoded from that set. An unknown
// name leaves the body as it is.
text::Text DecodeResponseText(std::string_view body);

}  // namespace ferrowick::http
