// The 自动 choices of a run: which parts of the pages are found without rules
// (the title, the content, the article links), and taking them that way.
// Every part not chosen 自动 is taken as before, by its markers or the link rule.
#pragma once

#include <string_view>
#include <vector>

#include "scrape/article.h"
#include "scrape/link_matches.h"
#include "scrape/list_pages.h"
#include "scrape/rules.h"
#include "text/text.h"

namespace ferrowick::scrape {

bool TitleByAuto(const Rules& rules);
bool ContentByAuto(const Rules& rules);
// 链接取法 is 自动, or the link rule and the link selector are empty and the
// content is taken by 自动.
bool LinksByAuto(const Rules& rules);

// The article links of the list pages found without rules
// (extract/article_links.h): each page's, absolute and on that page's host,
// page after page, each address once.
std::vector<LinkMatch> AutoLinks(const std::vector<ListPage>& pages);

// The title and content of one article page fetched from `url`: CutArticle
// for the parts taken by markers, the extraction for the parts chosen 自动
// (with the 内容替换 pairs applied to them as after a cut).
// The page is freed as CutArticle frees it. `finds`, when given, receives
// which markers the page held (a part taken by 自动 counts as found), as
// FindArticleMarkers tells them (scrape_summary.h).
Article TakeArticle(const Rules& rules, text::Text&& page, std::string_view url,
                    MarkerFinds* finds = nullptr);

}  // namespace ferrowick::scrape
