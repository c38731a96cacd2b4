// The code page layer under the codecs: Text (GB18030) and any named charset to
// and from UTF-16, through ICU converters. Byte 0x80 alone decodes as the euro
// sign, as in code page 936; bytes that form no character decode as U+FFFD;
// a lone surrogate encodes as the GB18030 form of U+FFFD, never as "?".
// Each thread keeps the few converters it used last open for its next calls
// (reset before each use, so no call sees the state of an earlier one); the
// functions are safe to call from several threads at once.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/text.h"

namespace ferrowick::text {

// Text to UTF-16. When `offsets` is given, it receives for every UTF-16 code
// unit the 0-based byte offset in `text` of the character it came from.
std::u16string TextToUtf16(std::string_view text, std::vector<int32_t>* offsets = nullptr);

// UTF-16 to Text; every character keeps its GB18030 form.
Text Utf16ToText(std::u16string_view utf16);

// `bytes` decoded from `charset`, a name as a page writes it (any letter case,
// any alias ICU knows: "utf-8", "UTF8", "big5", "windows-1252" …), then
// encoded as Text. A leading byte-order mark is dropped. nullopt when ICU
// knows no charset of that name.
//   DecodeFromCharset("\xC3\xA9", "ISO-8859-1") == Utf8ToText("\xC3\x83\xC2\xA9")
std::optional<Text> DecodeFromCharset(std::string_view bytes, std::string_view charset);

}  // namespace ferrowick::text
