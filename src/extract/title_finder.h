// The title of an article page: its og:title, else the h1 nearest the
// content (inside it, else the last before it, else the first after it),
// else its <title> with the site's name cut off at a separator
// (" - ", "_", "|", "—").
#pragma once

#include <string>
#include <string_view>

#include "extract/page_stats.h"

namespace ferrowick::extract {

// `heading`, when given, gets the h1 nearest the content (null when the page
// has none), also when the title came from og:title.
std::string FindTitle(xmlDoc* doc, const PageStats& stats, int content,
                      const xmlNode** heading = nullptr);

// A <title> text without the site's name: split at the separators, the
// longest piece (the first of equals).
//   CutSiteName("Rain in Spain - The Daily") == "Rain in Spain"
//   CutSiteName("今日要闻_新闻中心_新浪网") == "今日要闻"
std::string CutSiteName(std::string_view title);

}  // namespace ferrowick::extract
