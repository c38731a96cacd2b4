#include "http/url_parts.h"

#include <curl/curl.h>

#include <memory>

#include "text/codecs.h"

namespace ferrowick::http {

namespace {

struct UrlDeleter {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
using UrlHandle = std::unique_ptr<CURLU, UrlDeleter>;

// Reads one part; empty when the URL does not hold it.
std::string GetPart(CURLU* url, CURLUPart part, unsigned flags = 0) {
  char* value = nullptr;
  if (curl_url_get(url, part, &value, flags) != CURLUE_OK || value == nullptr) return {};
  std::string result(value);
  curl_free(value);
  return result;
}

// Bytes of 0x80 and above become percent escapes of their UTF-8 form, so a
// Chinese path reaches the server the way a browser sends it. ASCII stays as
// written; the URL parser then rejects spaces and control bytes.
std::string EscapeNonAscii(std::string_view url) {
  bool ascii = true;
  for (char c : url) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  if (ascii) return std::string(url);
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string escaped;
  for (char c : text::TextToUtf8(url)) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      escaped += c;
    } else {
      escaped += '%';
      escaped += kHex[byte >> 4];
      escaped += kHex[byte & 0x0F];
    }
  }
  return escaped;
}

}  // namespace

std::optional<UrlParts> SplitUrl(std::string_view url) {
  if (url.empty() || url.find('\0') != std::string_view::npos) return std::nullopt;
  UrlHandle handle(curl_url());
  if (!handle) return std::nullopt;
  const std::string escaped = EscapeNonAscii(url);
  if (curl_url_set(handle.get(), CURLUPART_URL, escaped.c_str(), 0) != CURLUE_OK) {
    return std::nullopt;
  }
  const std::string scheme = GetPart(handle.get(), CURLUPART_SCHEME);
  if (scheme != "http" && scheme != "https") return std::nullopt;

  UrlParts parts;
  parts.secure = scheme == "https";
  parts.host = GetPart(handle.get(), CURLUPART_HOST);
  if (parts.host.empty()) return std::nullopt;
  const std::string port = GetPart(handle.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
  parts.port = port.empty() ? (parts.secure ? 443 : 80) : std::stoi(port);
  parts.object_name = GetPart(handle.get(), CURLUPART_PATH);
  if (parts.object_name.empty()) parts.object_name.push_back('/');
  const std::string query = GetPart(handle.get(), CURLUPART_QUERY);
  if (!query.empty()) parts.object_name += "?" + query;

  // Credentials written inside the URL are never used, and the fragment never
  // leaves the program.
  curl_url_set(handle.get(), CURLUPART_USER, nullptr, 0);
  curl_url_set(handle.get(), CURLUPART_PASSWORD, nullptr, 0);
  curl_url_set(handle.get(), CURLUPART_OPTIONS, nullptr, 0);
  curl_url_set(handle.get(), CURLUPART_FRAGMENT, nullptr, 0);
  parts.wire_url = GetPart(handle.get(), CURLUPART_URL);
  if (parts.wire_url.empty()) return std::nullopt;
  return parts;
}

namespace {

// The reference as the URL parser takes it: the ends trimmed of spaces and
// control characters, tabs and line feeds removed, spaces escaped.
std::string CleanReference(std::string_view reference) {
  std::size_t start = 0;
  std::size_t end = reference.size();
  while (start < end && static_cast<unsigned char>(reference[start]) <= 0x20) ++start;
  while (end > start && static_cast<unsigned char>(reference[end - 1]) <= 0x20) --end;
  std::string clean;
  for (char c : EscapeNonAscii(reference.substr(start, end - start))) {
    if (c == '\t' || c == '\n' || c == '\r') continue;
    if (c == ' ') {
      clean += "%20";
    } else {
      clean += c;
    }
  }
  return clean;
}

}  // namespace

std::optional<text::Text> ResolveUrl(std::string_view base, std::string_view reference,
                                     bool keep_fragment) {
  if (base.find('\0') != std::string_view::npos || reference.find('\0') != std::string_view::npos) {
    return std::nullopt;
  }
  UrlHandle handle(curl_url());
  if (!handle) return std::nullopt;
  const std::string clean_base = CleanReference(base);
  if (curl_url_set(handle.get(), CURLUPART_URL, clean_base.c_str(), CURLU_NON_SUPPORT_SCHEME) !=
      CURLUE_OK) {
    return std::nullopt;
  }
  const std::string clean = CleanReference(reference);
  if (!clean.empty() && curl_url_set(handle.get(), CURLUPART_URL, clean.c_str(),
                                     CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) {
    return std::nullopt;
  }
  if (!keep_fragment) curl_url_set(handle.get(), CURLUPART_FRAGMENT, nullptr, 0);
  const std::string resolved = GetPart(handle.get(), CURLUPART_URL, CURLU_NON_SUPPORT_SCHEME);
  if (resolved.empty()) return std::nullopt;
  return text::Utf8ToText(resolved);
}

}  // namespace ferrowick::http
