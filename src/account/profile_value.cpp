/*
 * Escapes and restores bytes one at a time. NeedsEscape decides from a byte and its position,
 * while decoding needs no such rule, since a "%" it meets outside an escape starts one.
 */
#include "account/profile_value.h"

namespace ferrowick::account {

namespace {

constexpr char kHex[] = "0123456789ABCDEF";

bool NeedsEscape(std::string_view bytes, std::size_t i) {
  // Unsigned, because char may be signed and bytes from 0x80 up would then compare as below 0x20.
  const auto c = static_cast<unsigned char>(bytes[i]);
  if (c == '%' || c < 0x20 || c == 0x7F) return true;
  if (c == ' ' && (i == 0 || i + 1 == bytes.size())) return true;
  // Escaping the first quote is enough: the reader strips quotes only as a matching pair.
  return i == 0 && (c == '"' || c == '\'');
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

std::string EncodeProfileValue(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (!NeedsEscape(bytes, i)) {
      out += bytes[i];
      continue;
    }
    const auto c = static_cast<unsigned char>(bytes[i]);
    out += '%';
    out += kHex[c >> 4];
    out += kHex[c & 0x0F];
  }
  return out;
}

std::optional<std::string> DecodeProfileValue(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '%') {
      out += value[i];
      continue;
    }
    // "%4" has size 2 and fails here; "%41" passes and gives 4 * 16 + 1 = 65.
    if (i + 2 >= value.size()) return std::nullopt;
    const int high = HexDigit(value[i + 1]);
    const int low = HexDigit(value[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return out;
}

}  // namespace ferrowick::account
