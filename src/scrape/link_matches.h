// The link rule over the list pages: each match's first group joined to the
// link prefix, and whether that address stays on the site. The scrape turns
// the kept ones into Link table rows; the rule tester only shows them.
#pragma once

#include <optional>
#include <vector>

#include "scrape/rules.h"
#include "text/text.h"

namespace ferrowick::scrape {

struct LinkMatch {
  text::Text address;     // the link prefix + the match's first group
  bool off_site = false;  // the join names another host than the prefix (LeavesSite)
};

// Every match of rules.link_rule in `pages`, in order, joined to
// rules.link_prefix. nullopt when the regex engine refuses the rule (an
// invalid pattern).
std::optional<std::vector<LinkMatch>> MatchLinks(const Rules& rules, const text::Text& pages);

}  // namespace ferrowick::scrape
