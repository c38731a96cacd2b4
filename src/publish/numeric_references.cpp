#include "publish/numeric_references.h"

#include <cstdint>
#include <cstring>
#include <string_view>

namespace ferrowick::publish {
namespace {

// Offset of the first byte of 0xF0 or more (the lead of a four-byte UTF-8
// sequence) at or after `from`, or the size when there is none. Eight bytes
// are tested at once: a byte qualifies when its four high bits are all set.
std::size_t FindFourByteLead(std::string_view text, std::size_t from) {
  constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;
  std::size_t pos = from;
  for (; pos + 8 <= text.size(); pos += 8) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + pos, sizeof word);
    if ((word & (word << 1) & (word << 2) & (word << 3) & kHighBits) != 0) break;
  }
  for (; pos < text.size(); ++pos) {
    if (static_cast<unsigned char>(text[pos]) >= 0xF0) return pos;
  }
  return text.size();
}

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The code point of the well-formed four-byte sequence at `pos`, or 0 when
// the bytes there are not one.
char32_t FourByteCodePoint(std::string_view text, std::size_t pos) {
  if (pos + 4 > text.size()) return 0;
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data() + pos);
  if (bytes[0] > 0xF4 || !IsContinuation(bytes[1]) || !IsContinuation(bytes[2]) ||
      !IsContinuation(bytes[3])) {
    return 0;
  }
  const char32_t code = (char32_t{bytes[0] & 0x07u} << 18) | (char32_t{bytes[1] & 0x3Fu} << 12) |
                        (char32_t{bytes[2] & 0x3Fu} << 6) | char32_t{bytes[3] & 0x3Fu};
  return code >= 0x10000 && code <= 0x10FFFF ? code : 0;
}

void AppendReference(std::string& out, char32_t code) {
  constexpr char kHex[] = "0123456789ABCDEF";
  char digits[8];
  int count = 0;
  do {
    digits[count++] = kHex[code & 0xF];
    code >>= 4;
  } while (code != 0);
  out += "&#x";
  while (count > 0) out += digits[--count];
  out += ';';
}

}  // namespace

void AppendReferencingBeyondBmp(std::string& out, std::string_view utf8) {
  std::size_t copied = 0;
  std::size_t lead = FindFourByteLead(utf8, 0);
  while (lead < utf8.size()) {
    const char32_t code = FourByteCodePoint(utf8, lead);
    if (code == 0) {
      lead = FindFourByteLead(utf8, lead + 1);  // no character: the byte stays
      continue;
    }
    out.append(utf8.substr(copied, lead - copied));
    AppendReference(out, code);
    copied = lead + 4;
    lead = FindFourByteLead(utf8, copied);
  }
  out.append(utf8.substr(copied));
}

std::string ReferenceBeyondBmp(std::string utf8) {
  if (FindFourByteLead(utf8, 0) == utf8.size()) return utf8;
  std::string out;
  // A reference takes at most ten bytes for four: room for one in every
  // eight bytes keeps the text to one allocation in all but extreme cases.
  out.reserve(utf8.size() + utf8.size() / 4 + 16);
  AppendReferencingBeyondBmp(out, utf8);
  return out;
}

}  // namespace ferrowick::publish
