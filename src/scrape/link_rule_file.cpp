/*
 * Reads the file whole in binary mode, cuts it at the first NUL and passes the rest to the
 * conversion, which looks for the mark first and for valid UTF-8 second.
 */
#include "scrape/link_rule_file.h"

#include <cstdio>
#include <memory>
#include <string>

#include "text/codecs.h"

namespace ferrowick::scrape {
namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

bool HasHighByte(std::string_view bytes) {
  for (char c : bytes) {
    if (static_cast<unsigned char>(c) >= 0x80) return true;
  }
  return false;
}

}  // namespace

text::Text LinkRuleFromBytes(std::string_view bytes) {
  if (bytes.substr(0, kUtf8Mark.size()) == kUtf8Mark) {
    return text::Utf8ToText(bytes.substr(kUtf8Mark.size()));
  }
  if (HasHighByte(bytes) && text::IsValidUtf8(bytes)) return text::Utf8ToText(bytes);
  return text::Text(bytes);
}

text::Text ReadLinkRuleFile(const std::filesystem::path& path) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
  if (!file) return {};
  std::string bytes;
  char buffer[65536];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) bytes.append(buffer, got);
  // fread returns 0 both at the end of the file and on an error, so ferror tells them apart; bytes
  // read before an error are dropped, never used as a shortened rule.
  if (std::ferror(file.get())) return {};  // a folder, an I/O error
  std::size_t nul = bytes.find('\0');
  if (nul != std::string::npos) bytes.resize(nul);
  return LinkRuleFromBytes(bytes);
}

}  // namespace ferrowick::scrape
