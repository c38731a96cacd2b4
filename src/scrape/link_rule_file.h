// Reading the link rule from a file: the one the import button's dialog chose,
// or the one a headless run names.
#pragma once

#include <filesystem>

#include "text/text.h"

namespace ferrowick::scrape {

// The file's bytes up to the first NUL byte, as Text, with no trimming: line
// breaks stay in the rule. Files on Linux are mostly UTF-8, so a file that
// starts with the UTF-8 byte-order mark, or that is valid UTF-8 and holds a
// byte of 0x80 or more, is converted from UTF-8 to Text (the mark dropped);
// every other file (ASCII, GBK) is taken unchanged. A file that cannot be
// read gives the empty Text.
//   "\xEF\xBB\xBF" "a\xC3\xA9" -> "a\xA8\xA6" (é in GBK)
//   "a\xC3\xA9" -> "a\xA8\xA6";  "a\xA8\xA6" (not UTF-8) -> unchanged
text::Text ReadLinkRuleFile(const std::filesystem::path& path);

// The conversion step alone, on bytes already cut at the first NUL.
text::Text LinkRuleFromBytes(std::string_view bytes);

}  // namespace ferrowick::scrape
