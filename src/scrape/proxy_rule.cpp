#include "scrape/proxy_rule.h"

#include <array>

#include "text/codecs.h"

namespace ferrowick::scrape {

using text::Text;

namespace {

constexpr std::array<std::string_view, 4> kSchemes = {"http", "https", "socks5", "socks5h"};

// Where the user part of a rule starts and where its "@" stands; the user
// part ends at the "@" before the host (the last one before any "/").
struct UserSpan {
  std::size_t start = 0;  // after "://", or 0
  std::size_t at = std::string_view::npos;
};

UserSpan FindUser(std::string_view rule) {
  UserSpan span;
  const std::size_t scheme_end = rule.find("://");
  span.start = scheme_end == std::string_view::npos ? 0 : scheme_end + 3;
  const std::size_t path = rule.find('/', span.start);
  const std::string_view authority = rule.substr(
      span.start, path == std::string_view::npos ? std::string_view::npos : path - span.start);
  const std::size_t at = authority.rfind('@');
  if (at != std::string_view::npos) span.at = span.start + at;
  return span;
}

}  // namespace

bool IsProxyScheme(std::string_view scheme) {
  for (std::string_view known : kSchemes) {
    if (text::EqualsIgnoreCase(scheme, known)) return true;
  }
  return false;
}

std::optional<ProxyParts> SplitProxy(std::string_view rule) {
  if (rule.empty()) return std::nullopt;
  const std::size_t scheme_end = rule.find("://");
  std::string_view scheme = "http";
  if (scheme_end != std::string_view::npos) scheme = rule.substr(0, scheme_end);
  if (!IsProxyScheme(scheme)) return std::nullopt;
  const UserSpan span = FindUser(rule);
  ProxyParts parts;
  parts.address = Text(scheme) + "://";
  if (span.at == std::string_view::npos) {
    parts.address += rule.substr(span.start);
    return parts;
  }
  const std::string_view credentials = rule.substr(span.start, span.at - span.start);
  const std::size_t colon = credentials.find(':');
  parts.user = text::UrlDecode(credentials.substr(0, colon));
  if (colon != std::string_view::npos) {
    parts.password = text::UrlDecode(credentials.substr(colon + 1));
  }
  parts.address += rule.substr(span.at + 1);
  return parts;
}

ProxyWithoutPassword TakeProxyPassword(std::string_view rule) {
  const UserSpan span = FindUser(rule);
  if (span.at == std::string_view::npos) return {Text(rule), {}};
  const std::size_t colon = rule.substr(span.start, span.at - span.start).find(':');
  if (colon == std::string_view::npos) return {Text(rule), {}};
  const std::size_t password_start = span.start + colon + 1;
  return {Text(rule.substr(0, password_start - 1)) + Text(rule.substr(span.at)),
          Text(rule.substr(password_start, span.at - password_start))};
}

Text PutProxyPassword(std::string_view rule, std::string_view password) {
  const UserSpan span = FindUser(rule);
  if (span.at == std::string_view::npos || password.empty()) return Text(rule);
  if (rule.substr(span.start, span.at - span.start).find(':') != std::string_view::npos) {
    return Text(rule);
  }
  return Text(rule.substr(0, span.at)) + ":" + Text(password) + Text(rule.substr(span.at));
}

}  // namespace ferrowick::scrape
