/*
 * Tallies the articles of a scrape run and judges from the tallies whether the rules still fit the
 * site. Add takes one article at a time, with the marker result for its page, and only raises
 * counters. Summary reads those counters without changing them, so it reports on whatever was
 * added before the call. The marker texts it quotes come from the rules passed to it, so these
 * must be the rules the articles were cut with.
 */
#include "scrape/scrape_summary.h"

#include <string>

#include "scrape/auto_rules.h"
#include "text/codecs.h"

namespace ferrowick::scrape {

using text::Message;
using text::Text;

MarkerFinds FindArticleMarkers(const Rules& rules, std::string_view page) {
  // A part taken by its selector or by 自动 uses no markers: an empty one is
  // counted as empty, not as a marker not found.
  return {.title = rules.TitleBySelector() || TitleByAuto(rules)
                       ? text::MarkersFound::kBoth
                       : text::FindMarkers(page, rules.title_before, rules.title_after),
          .content = rules.ContentBySelector() || ContentByAuto(rules)
                         ? text::MarkersFound::kBoth
                         : text::FindMarkers(page, rules.content_before, rules.content_after)};
}

// Failed downloads and error pages return early, so they never enter pages_ and cannot make the
// rules look stale.
void SummaryCounter::Add(const ui::Article& article, const MarkerFinds& markers) {
  switch (article.fetch) {
    case ui::FetchOutcome::kDownloadFailed:
      ++counts_.download_failures;
      return;
    case ui::FetchOutcome::kPageError:
      ++counts_.page_errors;
      return;
    case ui::FetchOutcome::kFetched:
    case ui::FetchOutcome::kUnknown:
      break;
  }
  ++pages_;
  const bool no_title = ui::IsBlankText(article.title);
  const bool no_content = ui::IsBlankText(article.content);
  if (no_title) ++counts_.empty_titles;
  if (no_content) ++counts_.empty_contents;
  // An article lacking both parts raises both empty counts but empty_ only once, which keeps
  // pages_ equal to fetched plus empty_.
  if (no_title || no_content) {
    ++empty_;
  } else {
    ++counts_.fetched;
  }
  if (markers.title == text::MarkersFound::kNoBefore) ++title_no_before_;
  if (markers.title == text::MarkersFound::kNoAfter) ++title_no_after_;
  if (markers.content == text::MarkersFound::kNoBefore) ++content_no_before_;
  if (markers.content == text::MarkersFound::kNoAfter) ++content_no_after_;
}

namespace {

// "M/N 篇"
Text OfPages(int m, int n) { return std::to_string(m) + "/" + std::to_string(n) + Message(" 篇"); }

void AddPart(Text& parts, const Text& part) {
  if (!parts.empty()) parts += Message("；");
  parts += part;
}

void AddMarker(Text& parts, std::string_view name, const Text& marker, int missing, int pages) {
  if (missing == 0) return;
  AddPart(parts,
          Message(name) + Message("“") + marker + Message("”没有找到 ") + OfPages(missing, pages));
}

}  // namespace

ui::ScrapeSummary SummaryCounter::Summary(int links, const Rules& rules) const {
  ui::ScrapeSummary summary = counts_;
  summary.links = links;
  // Doubling empty_ avoids the rounding of pages_ / 2: 3 empty of 7 gives 6 < 7, not stale.
  summary.rules_stale = empty_ >= ui::kStaleRulesLeast && 2 * empty_ >= pages_;
  if (!summary.rules_stale) return summary;
  Text parts;
  AddMarker(parts, "标题前标记", rules.title_before, title_no_before_, pages_);
  AddMarker(parts, "标题后标记", rules.title_after, title_no_after_, pages_);
  // Empty titles not explained by a missing marker: 10 empty, 6 without the first marker and 1
  // without the second leave 3. Zero or less adds no part.
  const int title_between = counts_.empty_titles - title_no_before_ - title_no_after_;
  if (title_between > 0) AddPart(parts, Message("标题为空 ") + OfPages(title_between, pages_));
  AddMarker(parts, "内容前标记", rules.content_before, content_no_before_, pages_);
  AddMarker(parts, "内容后标记", rules.content_after, content_no_after_, pages_);
  const int content_between = counts_.empty_contents - content_no_before_ - content_no_after_;
  if (content_between > 0) AddPart(parts, Message("内容为空 ") + OfPages(content_between, pages_));
  summary.stale_markers = std::move(parts);
  return summary;
}

}  // namespace ferrowick::scrape
