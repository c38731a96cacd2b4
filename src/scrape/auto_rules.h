// The 自动 choices of a run: which parts of the pages are found without rules
// (the title, the content, the article links), and taking them that way.
// Every part not chosen 自动 is taken as before, by its markers or the link rule.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "scrape/article.h"
#include "scrape/link_matches.h"
#include "scrape/rules.h"
#include "text/text.h"

namespace ferrowick::scrape {

bool TitleByAuto(const Rules& rules);
bool ContentByAuto(const Rules& rules);
// 链接取法 is 自动, or the link rule is empty and the content is taken by 自动.
bool LinksByAuto(const Rules& rules);

// The article links of the joined list pages: the article links found
// without rules (absolute, on the list page's host) when LinksByAuto, else the
// link rule's matches (MatchLinks, nullopt for a rule the engine refuses).
std::optional<std::vector<LinkMatch>> FindLinks(const Rules& rules, const text::Text& pages);

// The title and content of one article page fetched from `url`: CutArticle
// for the parts taken by markers, the extraction for the parts chosen 自动.
// The page is freed before the content's rewrites, as CutArticle does.
Article TakeArticle(const Rules& rules, text::Text&& page, std::string_view url);

}  // namespace ferrowick::scrape
