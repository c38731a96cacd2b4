// The counts a scrape run's end reports (ui::ScrapeSummary): what each
// article came out as, and whether so many came out empty that the rules'
// markers probably no longer match the site.
#pragma once

#include <string_view>

#include "scrape/article.h"
#include "scrape/rules.h"
#include "text/slicing.h"
#include "ui/article.h"
#include "ui/run_observer.h"

namespace ferrowick::scrape {

// MarkerFinds (scrape/article.h): which markers of each pair the article's
// page held.

// The markers of `rules` looked for in `page` as the cut looks for them; a
// part the rules take by selector or by 自动 counts as found (kBoth).
MarkerFinds FindArticleMarkers(const Rules& rules, std::string_view page);

class SummaryCounter {
 public:
  // One Results row filled: its record (fetch outcome, title, content) and
  // the markers its page held.
  void Add(const ui::Article& article, const MarkerFinds& markers);

  // The summary of a run of `links` Link rows with the rows added so far.
  // Stale when at least half of the articles with a page, and at least
  // ui::kStaleRulesLeast, came out with an empty title or content; its
  // stale_markers then name each marker missing from some page ("标题前标记
  // “…”没有找到 10/10 篇"), or the field that came out empty between markers
  // that were found ("标题为空 10/10 篇"), joined by "；".
  ui::ScrapeSummary Summary(int links, const Rules& rules) const;

 private:
  int pages_ = 0;  // articles with a page (fetched, any title or content)
  int empty_ = 0;  // of these, with an empty title or content
  ui::ScrapeSummary counts_;
  int title_no_before_ = 0;
  int title_no_after_ = 0;
  int content_no_before_ = 0;
  int content_no_after_ = 0;
};

}  // namespace ferrowick::scrape
