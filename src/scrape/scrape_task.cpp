#include "scrape/scrape_task.h"

#include <string>
#include <vector>

#include "scrape/article.h"
#include "scrape/auto_rules.h"
#include "scrape/fetch.h"
#include "scrape/link_matches.h"
#include "scrape/link_selection.h"
#include "scrape/list_pages.h"
#include "scrape/messages.h"
#include "scrape/run_log.h"
#include "scrape/scrape_summary.h"
#include "text/codecs.h"

namespace ferrowick::scrape {
namespace {

using text::Text;

using ui::Table;

// Appends one Link table row per match of the link rule over `pages`, the
// link prefix joined with the match's first group. An address the join takes
// to another host than the prefix's is logged and left out; the rows kept are
// numbered 1, 2, … in order.
void ListLinks(ui::Window& window, const std::vector<LinkMatch>& links) {
  int number = 0;
  for (const LinkMatch& link : links) {
    if (link.off_site) {
      window.Events().LinkOffSite(link.address);
      continue;
    }
    const int row = window.AppendRow(Table::kLinks);
    window.SetCell(Table::kLinks, row, 0, std::to_string(++number));
    window.SetCell(Table::kLinks, row, 1, link.address);
    window.ScrollToRow(Table::kLinks, row);
    window.Events().LinkFound(number, link.address);
  }
}

// Fills Results row `row` with the record of link number `j` fetched from
// `url` with `status`, and the article cut from `page`, which is freed once
// cut; a failed download logs its failure text on a line of its own after the
// article's line. Returns the record as filled, its title and content the
// cut's own (moved in, not copied).
// The row is counted in `summary` with the markers its page held.
ui::Article FillResult(ui::Window& window, const Rules& rules, int row, int j, const Text& url,
                       const Text& status, Text&& page, const Text& failure,
                       SummaryCounter& summary) {
  const int http_status = ui::HttpStatusOf(status);
  const ui::FetchOutcome fetch = ui::FetchOutcomeOf(failure, http_status);
  MarkerFinds markers;
  Article article = TakeArticle(rules, std::move(page), url, &markers);
  // Only a page the site answered with is looked in for markers.
  if (fetch != ui::FetchOutcome::kFetched) markers = MarkerFinds{};
  ui::Article record{.row = std::to_string(j),
                     .source_url = url,
                     .http_status = http_status,
                     .outcome = status,
                     .fetch = fetch,
                     .title = std::move(article.title),
                     .content = std::move(article.content)};
  summary.Add(record, markers);
  window.SetArticle(row, record);
  window.ScrollToRow(Table::kResults, row);
  if (failure.empty()) {
    window.Events().ArticleFetched(record.title);
  } else {
    window.Events().ArticleFailed(record.title, failure);
  }
  return record;
}

// A 2xx answer with a page: what 只采集新文章 counts as fetched.
bool HasBody(const Text& status, const Text& page) {
  return !page.empty() && !status.empty() && status.front() == '2';
}

}  // namespace

void RunScrapeTask(const ScrapeContext& context, const std::shared_ptr<DownloadBoard>& board,
                   std::stop_token stop, std::shared_ptr<DownloadConnections> connections) {
  RunScrapeTask(context, TakeRules(context), board, std::move(stop), std::move(connections));
}

void RunScrapeTask(const ScrapeContext& context, const Rules& rules,
                   const std::shared_ptr<DownloadBoard>& shared, std::stop_token stop,
                   std::shared_ptr<DownloadConnections> connections) {
  if (!connections) {
    connections = std::make_shared<DownloadConnections>(
        context.keep_connections, DownloadSettings::For(rules, context.download_environment),
        &context.window->Events());
  }
  const std::shared_ptr<DownloadBoard> board =
      shared ? shared : std::make_shared<DownloadBoard>(1, [stop, connections](const Text& url) {
        return FetchArticle(url, stop, connections.get());
      });
  struct FinishBoard {
    DownloadBoard& board;
    ~FinishBoard() { board.Finish(); }
  } finish_board{*board};
  // The stop wakes the task and the helpers wherever they wait on the board.
  std::stop_callback finish_on_stop(stop, [&board = *board] { board.Finish(); });
  ui::Window& window = *context.window;
  // The progress shows while the articles are cut and hides however the task ends.
  struct HideProgress {
    ui::Window& window;
    ~HideProgress() { window.Events().ArticlesEnded(); }
  } hide_progress{window};
  TrimWorkingSet();
  const bool by_selector = rules.link_selector.find_first_not_of(" \t\r\n") != Text::npos;
  const bool by_auto = LinksByAuto(rules);
  if (rules.link_rule.empty() && !by_selector && !by_auto) {
    window.MessageBox(text::Message(kNoRuleMessage), text::Message(kNoRuleCaption));
    return;
  }
  if (by_auto) {
    // 自动: each list page's article links, found without rules.
    const std::vector<ListPage> pages = CollectListPageSet(window, rules, stop, connections.get());
    if (stop.stop_requested()) {
      SaveRunLog(context.run_directory, window);
      return;
    }
    ListLinks(window, AutoLinks(pages));
  } else if (by_selector) {
    // The link selector: each list page's links resolved against its address.
    const std::vector<ListPage> pages = CollectListPageSet(window, rules, stop, connections.get());
    if (stop.stop_requested()) {
      SaveRunLog(context.run_directory, window);
      return;
    }
    ListLinks(window, SelectLinks(rules, pages));
  } else {
    const Text pages = CollectListPages(window, rules, stop, connections.get());
    if (stop.stop_requested()) {
      SaveRunLog(context.run_directory, window, rules.task);
      return;
    }
    // An invalid rule simply gives no matches.
    ListLinks(window, MatchLinks(rules, pages).value_or(std::vector<LinkMatch>{}));
  }
  const int n = window.RowCount(Table::kLinks);
  window.Events().LinksListed(n);

  std::vector<Text> urls;
  urls.reserve(static_cast<std::size_t>(n > 0 ? n : 0));
  for (int j = 1; j <= n; ++j) urls.push_back(window.Cell(Table::kLinks, j - 1, 1));
  // The history, when there is one, records every article of the run; with
  // 只采集新文章 ticked, the links an earlier run fetched with a body are
  // neither downloaded nor given a Results row. Without it the history leaves
  // every link in, so the downloads start before the store is opened: opening
  // (on a new run directory, making) it takes several synced writes, which
  // would otherwise stand between the list page and the first requests.
  const bool history_filters = rules.new_articles_only && context.open_history;
  if (!history_filters) board->Open(urls);
  std::unique_ptr<ArticleHistory> history =
      context.open_history ? context.open_history(window, rules.task) : nullptr;
  std::vector<bool> skip(urls.size(), false);
  if (history_filters) {
    if (history) {
      skip = history->FetchedBefore(urls);
      skip.resize(urls.size(), false);
    }
    std::vector<Text> to_fetch;
    to_fetch.reserve(urls.size());
    for (std::size_t i = 0; i < urls.size(); ++i) {
      if (!skip[i]) to_fetch.push_back(urls[i]);
    }
    board->Open(std::move(to_fetch));
  }
  window.Events().ArticlesStarted(n);
  SummaryCounter summary;
  std::size_t taken = 0;
  for (int j = 1; j <= n && !stop.stop_requested(); ++j) {
    const Text& url = urls[static_cast<std::size_t>(j - 1)];
    if (skip[static_cast<std::size_t>(j - 1)]) {
      window.Events().LinkSkipped(url);
      window.Events().RowFilled(j, n);
      continue;
    }
    const int row = window.AppendRow(Table::kResults);
    Text failure;
    Text status;
    Text page = board->Take(taken++, &failure, &status);
    if (stop.stop_requested()) break;
    const bool has_body = HasBody(status, page);
    ui::Article record =
        FillResult(window, rules, row, j, url, status, std::move(page), failure, summary);
    if (history) {
      history->RecordFetch({.row_id = std::move(record.row),
                            .url = url,
                            .outcome = std::move(status),
                            .has_body = has_body,
                            .title = std::move(record.title),
                            .content = std::move(record.content)});
    }
    window.Events().RowFilled(j, n);
  }
  history.reset();  // the last records are written before the run log
  window.Events().ScrapeSummarized(summary.Summary(n, rules));
  SaveRunLog(context.run_directory, window, rules.task);
}

}  // namespace ferrowick::scrape
