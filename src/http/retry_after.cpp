#include "http/retry_after.h"

#include <curl/curl.h>

#include <string>

#include "text/text.h"

namespace ferrowick::http {

namespace {

constexpr std::string_view kName = "Retry-After:";

std::string_view Trimmed(std::string_view value) {
  while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
  while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
  return value;
}

}  // namespace

std::optional<long> RetryAfterSeconds(std::string_view header_block, std::time_t now) {
  for (std::size_t start = 0; start < header_block.size();) {
    std::size_t end = header_block.find("\r\n", start);
    if (end == std::string_view::npos) end = header_block.size();
    const std::string_view line = header_block.substr(start, end - start);
    start = end + 2;
    if (line.size() < kName.size() ||
        !text::EqualsIgnoreCase(line.substr(0, kName.size()), kName)) {
      continue;
    }
    const std::string_view value = Trimmed(line.substr(kName.size()));
    if (value.empty()) return std::nullopt;
    if (value.find_first_not_of("0123456789") == std::string_view::npos) {
      if (value.size() > 9) return 999999999L;
      return std::stol(std::string(value));
    }
    // curl_getdate reads the HTTP date forms (IMF-fixdate, RFC 850, asctime).
    const std::time_t at = curl_getdate(std::string(value).c_str(), nullptr);
    if (at < 0) return std::nullopt;
    return at > now ? static_cast<long>(at - now) : 0L;
  }
  return std::nullopt;
}

}  // namespace ferrowick::http
