/*
 * Fills the Results table from the history store's last scrape run, reporting problems as text
 * rather than exceptions. LoadLastScrape checks that the store file exists, reads the run, and
 * touches the window last, so a refusal leaves the table as it was.
 */
#include "cli/last_scrape.h"

#include "history/history_store.h"
#include "history/scrape_row_article.h"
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
  // The error_code overload returns false instead of throwing when the path cannot be examined.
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
  // Checked before the first row is appended, so a partly recorded run is never loaded in part.
  if (!last->finished) {
    return "the last scrape in " + run_directory.string() +
           " is still running or was not recorded whole: scrape again";
  }
  for (const history::ScrapeRow& row : last->rows) {
    const int n = window.AppendRow(ui::Table::kResults);
    window.SetArticle(n, history::ArticleOfRow(row));
  }
  return {};
}

}  // namespace ferrowick::cli
