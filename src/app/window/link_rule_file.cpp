#include "app/window/link_rule_file.h"

#include <unicode/utf8.h>

#include <fstream>
#include <iterator>
#include <string>

#include "text/codecs.h"

namespace ferrowick::app {
namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

bool HasHighByte(std::string_view bytes) {
  for (char c : bytes) {
    if (static_cast<unsigned char>(c) >= 0x80) return true;
  }
  return false;
}

// Whether every sequence of `bytes` is well-formed UTF-8 (no surrogates, no
// overlong forms, nothing beyond U+10FFFF).
bool IsValidUtf8(std::string_view bytes) {
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  int32_t length = static_cast<int32_t>(bytes.size());
  int32_t i = 0;
  while (i < length) {
    UChar32 c;
    U8_NEXT(data, i, length, c);
    if (c < 0) return false;
  }
  return true;
}

}  // namespace

text::Text LinkRuleFromBytes(std::string_view bytes) {
  if (bytes.substr(0, kUtf8Mark.size()) == kUtf8Mark) {
    return text::Utf8ToText(bytes.substr(kUtf8Mark.size()));
  }
  if (HasHighByte(bytes) && IsValidUtf8(bytes)) return text::Utf8ToText(bytes);
  return text::Text(bytes);
}

text::Text ReadLinkRuleFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return {};
  std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (file.bad()) return {};
  std::size_t nul = bytes.find('\0');
  if (nul != std::string::npos) bytes.resize(nul);
  return LinkRuleFromBytes(bytes);
}

}  // namespace ferrowick::app
