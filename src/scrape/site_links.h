// Keeping the scrape on the site its link prefix names: a Link table address
// is the prefix joined with a match, and a match written "@host:port/…" or
// ".other.host/…" would turn the prefix into a user name or a longer host
// name, and one written ":port/…" or "@host:port/…" names another port, each
// taking the download to another server.
#pragma once

#include <optional>
#include <string_view>

#include "http/url_parts.h"

namespace ferrowick::scrape {

// True when `address`, the `prefix` joined with a match, names another origin
// than the prefix: both are absolute http or https URLs with a host, and the
// schemes, the hosts (ASCII letters compared without case) or the ports (the
// scheme's default when none is written) differ. An empty prefix, a
// prefix that is no such URL, or an address that is none (its download fails
// like any other) never leaves the site.
//   LeavesSite("http://a.cn", "http://a.cn@b.cn:81/x") == true
//   LeavesSite("http://a.cn", "http://a.cn:8080/x") == true
//   LeavesSite("http://a.cn", "http://a.cn:80/x") == false
//   LeavesSite("", "http://b.cn/x") == false
bool LeavesSite(std::string_view prefix, std::string_view address);

// LeavesSite for many addresses joined with one prefix: the prefix is parsed
// once, not again for each address.
//   SiteOrigin origin("http://a.cn");  origin.Leaves("http://a.cn:8080/x") == true
class SiteOrigin {
 public:
  explicit SiteOrigin(std::string_view prefix);
  bool Leaves(std::string_view address) const;

 private:
  std::optional<http::UrlParts> site_;  // none: nothing leaves
};

}  // namespace ferrowick::scrape
