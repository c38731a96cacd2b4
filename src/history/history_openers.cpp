/*
 * Builds the functions that open a history store when a run starts, and removes a site's post
 * records on request. Each returned function keeps its own copy of the directory and options,
 * opens a new store per call for the task it is given, and returns nullptr if that fails.
 * OpenOrReport turns an exception from opening into a HistoryFailed event, so its callers need
 * only test for null.
 */
#include "history/history_openers.h"

#include <utility>

#include "history/fetch_recorder.h"
#include "history/post_record.h"
#include "text/codecs.h"

namespace ferrowick::history {

namespace {

// The store, or nullptr after the one log line that says why not.
std::unique_ptr<HistoryStore> OpenOrReport(const std::filesystem::path& run_directory,
                                           OpenOptions options, ui::Window& window) {
  try {
    // The constructor also brings the schema up to date and retries a busy store until the busy
    // timeout has passed, so this call can block.
    return std::make_unique<HistoryStore>(run_directory, options);
  } catch (const std::exception& error) {
    window.Events().HistoryFailed(ui::HistoryProblem::kOpenFailed, text::Utf8ToText(error.what()));
  }
  return nullptr;
}

}  // namespace

scrape::OpenArticleHistory ArticleHistoryIn(std::filesystem::path run_directory,
                                            OpenOptions options, Tidying tidying) {
  return
      [run_directory = std::move(run_directory), options, tidying](
          ui::Window& window, const text::Text& task) -> std::unique_ptr<scrape::ArticleHistory> {
        // Captures are const in this lambda, so the task is set on a copy and the next call starts
        // from the original options.
        OpenOptions for_task = options;
        for_task.task = task;
        std::unique_ptr<HistoryStore> store = OpenOrReport(run_directory, for_task, window);
        if (!store) return nullptr;
        // The recorder takes over the store but keeps `window` by reference, so the window must
        // outlive it.
        return std::make_unique<FetchRecorder>(std::move(store), window, tidying);
      };
}

publish::OpenPostingHistory PostingHistoryIn(std::filesystem::path run_directory,
                                             OpenOptions options) {
  return
      [run_directory = std::move(run_directory), options](
          ui::Window& window, const text::Text& task) -> std::unique_ptr<publish::PostingHistory> {
        OpenOptions for_task = options;
        for_task.task = task;
        std::unique_ptr<HistoryStore> store = OpenOrReport(run_directory, for_task, window);
        if (!store) return nullptr;
        return std::make_unique<PostRecord>(std::move(store), window);
      };
}

std::optional<int> ForgetPostsOf(const std::filesystem::path& run_directory, std::string_view site,
                                 ui::Window& window, OpenOptions options) {
  std::unique_ptr<HistoryStore> store = OpenOrReport(run_directory, options, window);
  if (!store) return std::nullopt;
  try {
    // Deletes only posts recorded under the task in `options`. When none match the result is 0,
    // which callers can tell from nullopt.
    const int removed = store->ForgetPosts(SiteKey(site));
    window.Events().PostsForgotten(removed);
    return removed;
  } catch (const std::exception& error) {
    window.Events().HistoryFailed(ui::HistoryProblem::kWriteFailed, text::Utf8ToText(error.what()));
    return std::nullopt;
  }
}

}  // namespace ferrowick::history
