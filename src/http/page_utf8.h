// A page's bytes as UTF-8 for a parser that reads UTF-8: bytes that are valid
// UTF-8 as they are (up to a first zero byte), else the decoding of
// DecodeResponseText (a meta charset in the first 1024 bytes; none, "gbk" or
// "gb2312" means GBK) turned into UTF-8. GBK or another legacy set's text with
// non-ASCII characters in it is almost never valid UTF-8, while many UTF-8
// pages declare their set late, wrongly or only in the response header; and
// a page that is UTF-8 already is not converted twice.
#pragma once

#include <string>
#include <string_view>

namespace ferrowick::http {

std::string DecodePageUtf8(std::string_view body);

}  // namespace ferrowick::http
