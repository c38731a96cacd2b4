#include "scrape/site_links.h"

#include <optional>

#include "http/url_parts.h"
#include "text/text.h"

namespace ferrowick::scrape {

bool LeavesSite(std::string_view prefix, std::string_view address) {
  return SiteOrigin(prefix).Leaves(address);
}

// The same URL parser the transport uses, so the host compared is the one
// the download would connect to.
SiteOrigin::SiteOrigin(std::string_view prefix)
    : site_(prefix.empty() ? std::nullopt : http::SplitUrl(prefix)) {}

bool SiteOrigin::Leaves(std::string_view address) const {
  if (!site_) return false;
  const std::optional<http::UrlParts> link = http::SplitUrl(address);
  if (!link) return false;
  // The origin: scheme, host and port, each port made explicit by the parser
  // (80 or 443 when the URL names none). A link to another port of the same
  // host reaches another server.
  return link->secure != site_->secure || link->port != site_->port ||
         !text::EqualsIgnoreCase(link->host, site_->host);
}

}  // namespace ferrowick::scrape
