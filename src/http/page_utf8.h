// A page's bytes as UTF-8 for a parser that reads UTF-8: the same decoding as
// DecodeResponseText (a meta charset in the first 1024 bytes; none, "gbk" or
// "gb2312" means GBK), except that a page declaring no other set whose bytes
// are valid UTF-8 is taken as UTF-8: GBK text with Chinese in it is almost
// never valid UTF-8, while many UTF-8 pages declare their set late or only in
// the response header.
#pragma once

#include <string>
#include <string_view>

namespace ferrowick::http {

std::string DecodePageUtf8(std::string_view body);

}  // namespace ferrowick::http
