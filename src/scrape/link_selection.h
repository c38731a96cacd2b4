// The links of the list pages by the link selector (Rules::link_selector):
// the href of every element it matches, resolved against its own page's
// address and <base href>, in document order, page after page, each address
// once (a fragment names no other page and is dropped). A link to another
// host than its list page's, or of a scheme other than http and https, is
// kept as off site so that the scrape logs and leaves it out.
#pragma once

#include <vector>

#include "scrape/link_matches.h"
#include "scrape/list_pages.h"
#include "scrape/rules.h"

namespace ferrowick::scrape {

// Nothing matched when the selector is empty or does not compile.
std::vector<LinkMatch> SelectLinks(const Rules& rules, const std::vector<ListPage>& pages);

}  // namespace ferrowick::scrape
