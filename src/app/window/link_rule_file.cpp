/*
 * Reads a link rule file of unknown encoding into the program's GB18030 text. The bytes are read
 * whole, cut at the first zero byte and then decoded: as UTF-8 when they carry its mark or prove
 * to be well-formed, otherwise taken as they stand.
 */
#include "app/window/link_rule_file.h"

#include <unicode/utf8.h>

#include <cstdio>
#include <memory>
#include <string>

#include "text/codecs.h"

namespace ferrowick::app {
namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

bool HasHighByte(std::string_view bytes) {
  for (char c : bytes) {
    // Plain char may be signed, where 0xC8 would compare as -56 and never count as high.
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
    // Moves i past one sequence and sets c negative when it is ill-formed or cut off by the end.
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
  // Pure ASCII is the same in both encodings and needs no conversion. GB18030 bytes C8 CE fail the
  // check, as CE cannot follow C8 in UTF-8, and are kept.
  if (HasHighByte(bytes) && IsValidUtf8(bytes)) return text::Utf8ToText(bytes);
  return text::Text(bytes);
}

text::Text ReadLinkRuleFile(const std::filesystem::path& path) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
  if (!file) return {};
  std::string bytes;
  char buffer[65536];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) bytes.append(buffer, got);
  if (std::ferror(file.get())) return {};  // a folder, an I/O error
  std::size_t nul = bytes.find('\0');
  if (nul != std::string::npos) bytes.resize(nul);
  return LinkRuleFromBytes(bytes);
}

}  // namespace ferrowick::app
