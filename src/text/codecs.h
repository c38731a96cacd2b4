// Conversions between Text (GB18030), UTF-8 and UTF-16, Base64 and the
// percent decoder, all through ICU converters.
#pragma once

#include <string>
#include <string_view>

#include "text/text.h"

namespace ferrowick::text {

// Standard Base64 (RFC 4648) with "=" padding and no line breaks; empty for
// empty data.
//   Base64Encode("fo") == "Zm8="
Text Base64Encode(std::string_view data);

// Percent escapes decoded byte by byte ("+" stays "+"), hex digits in either
// case; then, when `from_utf8`, the result converted from UTF-8 to Text.
// Every "%" consumes itself and the two bytes after it (fewer at the end of
// the text); when those are not two hex digits, all of them are copied as
// they were, so text such as "width:100%;" survives.
//   UrlDecode("%e4%b8%ad", true) == "\xD6\xD0" (中); UrlDecode("5%;x") == "5%;x"
Text UrlDecode(std::string_view text, bool from_utf8 = false);

// UTF-8 bytes, up to the first zero byte, to Text (GB18030). Invalid UTF-8
// becomes U+FFFD; every character keeps its GB18030 form, so nothing turns
// into "?": a character GBK holds gets its two GBK bytes, any other its four
// GB18030 bytes.
//   Utf8ToText("\xE4\xB8\xAD") == "\xD6\xD0" (中)
//   Utf8ToText("\xF0\x9F\x98\x80") == "\x94\x39\xFC\x36" (😀)
Text Utf8ToText(std::string_view utf8);

// A message the source writes as a UTF-8 literal, as the Text the window and
// the log show: Utf8ToText of it, converted anew on each call. The scrape and
// the posting keep their messages as such literals.
//   Message("完毕") == "\xCD\xEA\xB1\xCF"
inline Text Message(std::string_view utf8) { return Utf8ToText(utf8); }

// Whether `bytes` as a whole is well-formed UTF-8: each sequence the shortest
// form of one code point up to U+10FFFF that is no surrogate (D800 … DFFF),
// none cut short at the end. The empty text and ASCII, a zero byte included,
// are valid.
//   IsValidUtf8("a\xC3\xA9") == true
//   IsValidUtf8("\xC0\xAF") == false (an overlong "/"); IsValidUtf8("\xE9\x93") == false
bool IsValidUtf8(std::string_view bytes);

// Text to UTF-8, for the window, file names and the wire. A lone 0x80 reads as
// the euro sign; bytes that form no character become U+FFFD.
std::string TextToUtf8(std::string_view text);

// Text, up to its first zero byte, to little-endian UTF-16 with one
// terminating zero code unit; empty Bytes for the empty Text.
//   TextToWide("a") == "a\0\0\0" (four bytes)
Bytes TextToWide(std::string_view text);

// Little-endian UTF-16 (byte length / 2 code units, ending early at a zero
// unit) to Text, composed to NFC first ("e" + U+0301 gives "é", A8 A6); a
// lone surrogate becomes U+FFFD.
Text WideToText(std::string_view wide);

}  // namespace ferrowick::text
