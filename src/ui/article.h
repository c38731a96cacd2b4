// One article of a scrape as the core keeps it: its Results row and what the
// scrape and the posting learnt of it. The Results table shows four of its
// fields (ID, 标题, 内容, 状态); the source address is what the history knows
// the article's posts by.
#pragma once

#include "text/text.h"

namespace ferrowick::ui {

// How the download of an article's page went, as the scrape found it.
enum class FetchOutcome {
  kUnknown,         // not from a scrape of this program run (a row read back from the history)
  kFetched,         // the site answered with a page (a status below 400)
  kPageError,       // the site answered with an HTTP error status (400 or more)
  kDownloadFailed,  // no answer: `outcome` holds the numbered failure text
};

struct Article {
  text::Text row{};          // the ID cell: the number of its link in the Link table
  text::Text source_url{};   // the link it was fetched from; empty when unknown
  int http_status = 0;       // the answer's status code; 0 when none came
  text::Text outcome{};      // "200 OK", "404 Not Found", or the numbered failure text
  FetchOutcome fetch = FetchOutcome::kUnknown;
  text::Text title{};        // the 标题 cell
  text::Text content{};      // the 内容 cell
  text::Text post_status{};  // the 状态 cell: the posting's outcome, empty until then
};

// The status code at the start of an outcome text ("404 Not Found" → 404);
// 0 when the text does not start with a three-digit code of an HTTP answer.
int HttpStatusOf(const text::Text& outcome);

// True when `text` holds nothing but spaces (ASCII and full-width), tabs and
// line breaks: what the skip rules and the scrape's summary count as empty.
bool IsBlankText(const text::Text& text);

// The fetch outcome of an article whose download gave `failure` (empty when
// an answer came) with the status code `http_status`.
FetchOutcome FetchOutcomeOf(const text::Text& failure, int http_status);

}  // namespace ferrowick::ui
