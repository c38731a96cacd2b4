#include "text/codecs.h"

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>
#include <unicode/ustring.h>
#include <unicode/utf8.h>

#include "text/code_page.h"
#include "text/internal/fast_paths.h"
#include "text/internal/icu_reference.h"

namespace ferrowick::text {

namespace {

constexpr char kBase64Alphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The part of a zero-terminated text before its first zero byte.
std::string_view UpToZero(std::string_view text) {
  const std::size_t zero = text.find('\0');
  return zero == std::string_view::npos ? text : text.substr(0, zero);
}

// Value of a hexadecimal digit in either case, or -1.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

Text Base64Encode(std::string_view data) {
  Text out;
  // Four characters for each started group of three bytes: 4 bytes give (4 + 2) / 3 * 4 = 8.
  out.reserve((data.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= data.size(); i += 3) {
    // The casts keep bytes from 0x80 up from being sign-extended over the rest of the group.
    const uint32_t group = static_cast<unsigned char>(data[i]) << 16 |
                           static_cast<unsigned char>(data[i + 1]) << 8 |
                           static_cast<unsigned char>(data[i + 2]);
    out += kBase64Alphabet[group >> 18];
    out += kBase64Alphabet[(group >> 12) & 63];
    out += kBase64Alphabet[(group >> 6) & 63];
    out += kBase64Alphabet[group & 63];
  }
  // One or two bytes can be left, padded with zero bits. "fo" makes the group 0x666F00, whose
  // indices 25, 38 and 60 give "Zm8" before the "=".
  const std::size_t rest = data.size() - i;
  if (rest > 0) {
    uint32_t group = static_cast<unsigned char>(data[i]) << 16;
    if (rest == 2) group |= static_cast<unsigned char>(data[i + 1]) << 8;
    out += kBase64Alphabet[group >> 18];
    out += kBase64Alphabet[(group >> 12) & 63];
    out += rest == 2 ? kBase64Alphabet[(group >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

Text UrlDecode(std::string_view text, bool from_utf8) {
  Text out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // A "%" always consumes itself and the (up to) two bytes after it.
    const std::string_view digits = text.substr(i + 1, 2);
    // With "%" as the last byte, substr starts exactly at the end and gives an empty view, so
    // nothing is read past the text.
    const int high = digits.size() == 2 ? HexValue(digits[0]) : -1;
    const int low = digits.size() == 2 ? HexValue(digits[1]) : -1;
    if (high >= 0 && low >= 0) {
      out += static_cast<char>(high * 16 + low);
    } else {
      // The copied bytes are not scanned again: in "%%41" the first "%" takes "%4" with it, so the
      // text stays "%%41" and no "A" appears.
      out += '%';  // not an escape: the three bytes stay as they were
      out += digits;
    }
    // Skips the digits only; the loop's own step skips the "%".
    i += digits.size();
  }
  // Conversion waits for the whole text because one UTF-8 character can span several escapes. It
  // also ends the result at a decoded %00, which the plain form keeps.
  return from_utf8 ? Utf8ToText(out) : out;
}

Text Utf8ToText(std::string_view utf8) {
  const std::string_view input = UpToZero(utf8);
  if (input.empty()) return Text();
  // Well-formed UTF-8 through the table; each ill-formed sequence through
  // ICU, which makes its U+FFFD.
  class Spans final : public internal::SlowSpans {
   public:
    Text Convert(std::string_view span, bool /*at_start*/) override {
      return internal::IcuUtf8ToText(span);
    }
  } spans;
  return internal::Utf8ToTextFast(input, false, spans);
}

Text internal::IcuUtf8ToText(std::string_view utf8) {
  const std::string_view input = UpToZero(utf8);
  if (input.empty()) return Text();
  std::u16string utf16(input.size() + 1, u'\0');
  int32_t length = 0;
  UErrorCode error = U_ZERO_ERROR;
  u_strFromUTF8WithSub(utf16.data(), static_cast<int32_t>(utf16.size()), &length, input.data(),
                       static_cast<int32_t>(input.size()), 0xFFFD, nullptr, &error);
  if (U_FAILURE(error)) return Text();
  utf16.resize(static_cast<std::size_t>(length));
  return Utf16ToText(utf16);
}

bool IsValidUtf8(std::string_view bytes) {
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  const int32_t length = static_cast<int32_t>(bytes.size());
  int32_t i = 0;
  while (i < length) {
    UChar32 c;
    U8_NEXT(data, i, length, c);  // c < 0: an ill-formed or cut sequence
    if (c < 0) return false;
  }
  return true;
}

std::string TextToUtf8(std::string_view text) {
  const std::u16string utf16 = TextToUtf16(text);
  if (utf16.empty()) return std::string();
  std::string out(utf16.size() * 3, '\0');  // a UTF-16 unit gives at most 3 UTF-8 bytes
  int32_t length = 0;
  UErrorCode error = U_ZERO_ERROR;
  u_strToUTF8WithSub(out.data(), static_cast<int32_t>(out.size()), &length, utf16.data(),
                     static_cast<int32_t>(utf16.size()), 0xFFFD, nullptr, &error);
  // A result that fills the buffer exactly, as 中 does with three bytes from one unit, raises only
  // a not-terminated warning, which U_FAILURE lets pass.
  if (U_FAILURE(error)) return std::string();
  out.resize(static_cast<std::size_t>(length));
  return out;
}

Bytes TextToWide(std::string_view text) {
  const std::string_view input = UpToZero(text);
  if (input.empty()) return Bytes();
  const std::u16string utf16 = TextToUtf16(input);
  Bytes out;
  out.reserve((utf16.size() + 1) * 2);
  for (char16_t unit : utf16) {
    // Low byte first by arithmetic, whatever the host's byte order: 中 (U+4E2D) becomes 2D 4E.
    out += static_cast<char>(unit & 0xFF);
    out += static_cast<char>(unit >> 8);
  }
  out.append(2, '\0');
  return out;
}

Text WideToText(std::string_view wide) {
  icu::UnicodeString units;
  // Testing i + 1 drops an odd last byte and copes with empty input.
  for (std::size_t i = 0; i + 1 < wide.size(); i += 2) {
    const char16_t unit = static_cast<char16_t>(static_cast<unsigned char>(wide[i]) |
                                                static_cast<unsigned char>(wide[i + 1]) << 8);
    if (unit == 0) break;
    units.append(unit);
  }
  if (units.isEmpty()) return Text();
  UErrorCode error = U_ZERO_ERROR;
  const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(error);
  // If the normalizer is missing or fails, the units are encoded uncomposed rather than lost.
  if (U_SUCCESS(error)) {
    icu::UnicodeString composed = nfc->normalize(units, error);
    if (U_SUCCESS(error)) units = composed;
  }
  const Text out = Utf16ToText(std::u16string_view(units.getBuffer(), units.length()));
  return Text(UpToZero(out));
}

}  // namespace ferrowick::text
