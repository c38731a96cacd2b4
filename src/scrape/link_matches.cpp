#include "scrape/link_matches.h"

#include "regex/regex.h"
#include "scrape/site_links.h"

namespace ferrowick::scrape {

std::optional<std::vector<LinkMatch>> MatchLinks(const Rules& rules, const text::Text& pages) {
  regex::Regex regex;
  if (!regex.Search(rules.link_rule, pages)) return std::nullopt;
  const text::Text& prefix = rules.link_prefix;
  const SiteOrigin origin(prefix);
  std::vector<LinkMatch> links;
  links.reserve(static_cast<std::size_t>(regex.MatchCount()));
  for (int i = 1; i <= regex.MatchCount(); ++i) {
    text::Text address = prefix + regex.SubMatchText(i, 1);
    const bool off_site = origin.Leaves(address);
    links.push_back({std::move(address), off_site});
  }
  return links;
}

}  // namespace ferrowick::scrape
