#include "history/scrape_row_article.h"

#include "http/status_texts.h"

namespace ferrowick::history {

ui::Article ArticleOfRow(const ScrapeRow& row) {
  const int http_status = ui::HttpStatusOf(row.outcome);
  const bool failed = http::status::IsFailureText(row.outcome);
  return {.row = row.row_id,
          .source_url = row.url,
          .http_status = http_status,
          .outcome = row.outcome,
          .fetch = row.outcome.empty() ? ui::FetchOutcome::kUnknown
                                       : ui::FetchOutcomeOf(failed ? row.outcome : "", http_status),
          .title = row.title,
          .content = row.content};
}

}  // namespace ferrowick::history
