#include "cli/last_scrape.h"

#include "history/history_store.h"
#include "http/status_texts.h"
#include "ui/article.h"

namespace ferrowick::cli {

namespace {

std::string NoScrape(const std::filesystem::path& run_directory) {
  return "no scrape is on record in " + run_directory.string() +
         ": run ferrowick-run scrape (or a scrape in the window) first";
}

}  // namespace

bool HasHistory(const std::filesystem::path& run_directory) {
  std::error_code error;
  return std::filesystem::is_regular_file(run_directory / history::kHistoryFileName, error);
}

std::string LoadLastScrape(ui::Window& window, const std::filesystem::path& run_directory,
                           const text::Text& task) {
  if (!HasHistory(run_directory)) return NoScrape(run_directory);
  std::optional<history::LastScrape> last;
  try {
    history::HistoryStore store(run_directory, {.task = task});
    last = store.LastScrapeRun();
  } catch (const std::exception& error) {
    return "cannot read the history store " +
           (run_directory / history::kHistoryFileName).string() + ": " + error.what();
  }
  if (!last) return NoScrape(run_directory);
  if (!last->finished) {
    return "the last scrape in " + run_directory.string() +
           " is still running or was not recorded whole: scrape again";
  }
  for (const history::ScrapeRow& row : last->rows) {
    const int n = window.AppendRow(ui::Table::kResults);
    // The outcome of its fetch, so that the posting's skip rules know an
    // error page or a failed download from the history too.
    const int http_status = ui::HttpStatusOf(row.outcome);
    const bool failed = http::status::IsFailureText(row.outcome);
    window.SetArticle(n, {.row = row.row_id,
                          .source_url = row.url,
                          .http_status = http_status,
                          .outcome = row.outcome,
                          .fetch = row.outcome.empty()
                                       ? ui::FetchOutcome::kUnknown
                                       : ui::FetchOutcomeOf(failed ? row.outcome : "", http_status),
                          .title = row.title,
                          .content = row.content});
  }
  return {};
}

}  // namespace ferrowick::cli
