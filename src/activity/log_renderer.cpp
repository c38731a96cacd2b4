/*
 * Turns the events of scraping, login, posting and the history into lines of the log of window_.
 * Each method joins a fixed message, converted by Message, with the event's own texts and numbers
 * and hands the result to ui::AppendLog. Most events make one line; a failed article, a failed
 * post and a summary with stale rules make two, whose order matters because the second explains
 * the first. The methods keep no record of earlier events, so the log's order is simply the order
 * of the calls.
 */
#include "activity/log_renderer.h"

#include <string>

#include "history/messages.h"
#include "publish/admin_pages.h"
#include "publish/image_texts.h"
#include "scrape/messages.h"
#include "text/codecs.h"
#include "ui/log.h"

namespace ferrowick::activity {

using text::Message;
using text::Text;

namespace {

// The switch has no default, so a compiler can warn when a new problem is not handled. The return
// after it covers a value outside the enumerators, which reads as a failed write.
std::string_view HistoryMessage(ui::HistoryProblem problem) {
  switch (problem) {
    case ui::HistoryProblem::kOpenFailed:
      return history::kOpenFailed;
    case ui::HistoryProblem::kWriteFailed:
      return history::kWriteFailed;
    case ui::HistoryProblem::kReadFailed:
      return history::kReadFailed;
  }
  return history::kWriteFailed;
}

// Picks the opening words of RunFailed by the kind of run; a value outside the enumerators reads
// as a failed scrape.
std::string_view RunFailedMessage(ui::RunKind kind) {
  switch (kind) {
    case ui::RunKind::kScrape:
      return scrape::kTaskFailed;
    case ui::RunKind::kLogin:
      return publish::kLoginError;
    case ui::RunKind::kPosting:
      return publish::kPostingError;
  }
  return scrape::kTaskFailed;
}

}  // namespace

void LogRenderer::ScrapeStarted() { ui::AppendLog(window_, Message(scrape::kJobStarted)); }

void LogRenderer::ThreadCountRefused() { ui::AppendLog(window_, Message(scrape::kBadThreadCount)); }

void LogRenderer::ScrapeDone() { ui::AppendLog(window_, Message(scrape::kJobDone)); }

void LogRenderer::ListPageFailed(const Text& url, const Text& failure) {
  ui::AppendLog(window_, Message(scrape::kListPageFailed) + url + " " + failure);
}

void LogRenderer::LinkOffSite(const Text& address) {
  ui::AppendLog(window_, Message(scrape::kLinkOffSite) + address);
}

// The count is left out of the line; it shows up later as the first number of SummaryLine.
void LogRenderer::LinksListed(int /*links*/) {
  ui::AppendLog(window_, Message(scrape::kLinksDone));
}

void LogRenderer::LinkSkipped(const Text& url) {
  ui::AppendLog(window_, Message(scrape::kAlreadyFetched) + url);
}

void LogRenderer::ArticleFetched(const Text& title) {
  ui::AppendLog(window_, Message(scrape::kArticleLine) + title);
}

// The failure text goes on a line of its own after the article's line.
Text SummaryLine(const ui::ScrapeSummary& summary) {
  // One name with its count in decimal directly behind it; any blank or colon between them has to
  // be part of the message.
  const auto part = [](std::string_view name, int count) {
    return Message(name) + std::to_string(count);
  };
  const Text comma = Message(scrape::kSummarySeparator);
  // All six counts are written, zeros included, in a fixed order with five separators and none at
  // the end. With 12 links, 10 fetched and 2 page errors the numbers read 12, 10, 0, 0, 2, 0.
  return Message(scrape::kSummaryStart) + part(scrape::kSummaryLinks, summary.links) + comma +
         part(scrape::kSummaryFetched, summary.fetched) + comma +
         part(scrape::kSummaryEmptyTitles, summary.empty_titles) + comma +
         part(scrape::kSummaryEmptyContents, summary.empty_contents) + comma +
         part(scrape::kSummaryPageErrors, summary.page_errors) + comma +
         part(scrape::kSummaryDownloadFailures, summary.download_failures);
}

// Does not look at rules_stale itself; ScrapeSummarized calls it only when that is set.
Text StaleRulesLine(const ui::ScrapeSummary& summary) {
  return Message(scrape::kRulesStale) + summary.stale_markers;
}

void LogRenderer::ScrapeSummarized(const ui::ScrapeSummary& summary) {
  ui::AppendLog(window_, SummaryLine(summary));
  if (summary.rules_stale) ui::AppendLog(window_, StaleRulesLine(summary));
}

void LogRenderer::ArticleFailed(const Text& title, const Text& failure) {
  // The same line ArticleFetched writes, so only the failure line after it tells the two apart.
  ui::AppendLog(window_, Message(scrape::kArticleLine) + title);
  ui::AppendLog(window_, failure);
}

void LogRenderer::DownloadRetried(const Text& url, const Text& reason) {
  ui::AppendLog(window_, Message(scrape::kRetrying) + url + " " + reason);
}

void LogRenderer::DownloadsSlowed(int in_flight) {
  ui::AppendLog(window_, Message(scrape::kSlowedDown) + Text(std::to_string(in_flight)));
}

void LogRenderer::RunLogFailed(const Text& reason) {
  ui::AppendLog(window_, Message(scrape::kRunLogFailed) + reason);
}

void LogRenderer::LoginSucceeded() { ui::AppendLog(window_, Message(publish::kLoginSucceeded)); }

// The message is logged as it comes, with no fixed words before it, so it must make sense alone.
void LogRenderer::LoginFailed(const Text& message) { ui::AppendLog(window_, message); }

void LogRenderer::LoginNeeded() { ui::AppendLog(window_, Message(publish::kLoginNeeded)); }

void LogRenderer::ImageUploaded(const Text& source, const Text& blog_address) {
  ui::AppendLog(window_, Message(publish::kImageUploaded) + source +
                             Message(publish::kImageUploadedTo) + blog_address);
}

void LogRenderer::ImageNotUploaded(const Text& source, const Text& reason) {
  ui::AppendLog(window_, Message(publish::kImageNotUploaded) + source + " " + reason);
}

// A published post and a draft get the same line. kNotSent and kFailed share their first line, but
// only kFailed adds the reason, on a second line; for kNotSent the reason is dropped. Each case
// returns, so a value outside the enumerators logs nothing.
void LogRenderer::PostDone(const ui::PostEvent& post) {
  switch (post.result) {
    case ui::PostResult::kPublished:
    case ui::PostResult::kDraft:
      ui::AppendLog(window_, Message(publish::kPosting) + post.title);
      return;
    case ui::PostResult::kSkipped:
      ui::AppendLog(window_, Message(publish::kAlreadyPosted) + post.title);
      return;
    case ui::PostResult::kNotSent:
      ui::AppendLog(window_, Message(publish::kPostFailed) + post.title);
      return;
    case ui::PostResult::kWithheld:
      // The reason stays on the title's line, within full-width brackets, which go through Message
      // like the other fixed texts.
      ui::AppendLog(window_, Message(publish::kWithheld) + post.title + Message("（") +
                                 post.reason + Message("）"));
      return;
    case ui::PostResult::kFailed:
      ui::AppendLog(window_, Message(publish::kPostFailed) + post.title);
      ui::AppendLog(window_, post.reason);
      return;
  }
}

void LogRenderer::PostingDone() { ui::AppendLog(window_, Message(publish::kAllPosted)); }

void LogRenderer::PostingLimitReached(int rows) {
  // The number stands between two fixed texts: for 20 rows the limit message, "20", then the unit.
  // PostingStopped builds its line the same way with another opening.
  ui::AppendLog(window_, Message(publish::kLimitReached) + std::to_string(rows) +
                             Message(publish::kRowsUnit));
}

void LogRenderer::PostingStopped(int rows) {
  ui::AppendLog(window_, Message(publish::kPostingStopped) + std::to_string(rows) +
                             Message(publish::kRowsUnit));
}

void LogRenderer::HistoryFailed(ui::HistoryProblem problem, const Text& reason) {
  ui::AppendLog(window_, Message(HistoryMessage(problem)) + reason);
}

// A removal that matched nothing is logged too, with the number 0.
void LogRenderer::PostsForgotten(int removed) {
  ui::AppendLog(window_, Message(history::kPostsForgotten) + std::to_string(removed));
}

// Only the opening depends on the kind; the reason follows unchanged on the same line, with no
// separator added here.
void LogRenderer::RunFailed(ui::RunKind kind, const Text& reason) {
  ui::AppendLog(window_, Message(RunFailedMessage(kind)) + reason);
}

}  // namespace ferrowick::activity
