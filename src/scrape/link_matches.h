// The link rule over the list pages: each match's first group joined to the
// link prefix, and whether that address stays on the site. The scrape turns
// the kept ones into Link table rows; the rule tester only shows them.
#pragma once

#include <optional>
#include <vector>

#include "text/text.h"
#include "ui/window.h"

namespace ferrowick::scrape {

struct LinkMatch {
  text::Text address;     // 编辑框_补齐链接 + the match's first group
  bool off_site = false;  // the join names another host than the prefix (LeavesSite)
};

// Every match of `rule` in `pages`, in order, the prefix read at each match.
// nullopt when the regex engine refuses the rule (an invalid pattern).
std::optional<std::vector<LinkMatch>> MatchLinks(ui::Window& window, const text::Text& rule,
                                                 const text::Text& pages);

}  // namespace ferrowick::scrape
