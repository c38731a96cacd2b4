// Conversions between Text (GB18030), UTF-8 and UTF-16, Base64 and the
// percent decoder, all through ICU converters.
#pragma once

#include <string>
#include <string_view>

#include "text/text.h"

namespace ferrowick::text {

// Standard Base64 (RFC 4648) with "=" padding and no line breaks; empty for
// empty data.
Text Base64Encode(std::string_view data);

// Percent escapes decoded byte by byte ("+" stays "+"); then, when
// `from_utf8`, the result converted from UTF-8 to Text.
Text UrlDecode(std::string_view text, bool from_utf8 = false);

// UTF-8 bytes to Text. Invalid UTF-8 becomes U+FFFD; every character keeps
// its GB18030 form, so nothing turns into "?".
Text Utf8ToGbk(std::string_view utf8);

// Text to UTF-8 and back, for the window, file names and the wire.
std::string TextToUtf8(std::string_view text);
inline Text Utf8ToText(std::string_view utf8) { return Utf8ToGbk(utf8); }

// Text to little-endian UTF-16 with one terminating zero code unit; empty
// Bytes for the empty Text.
Bytes TextToWide(std::string_view text);

// Little-endian UTF-16 (byte length / 2 code units, ending early at a zero
// unit) to Text, composed to NFC first.
Text WideToText(std::string_view wide);

}  // namespace ferrowick::text
