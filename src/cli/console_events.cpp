/*
 * Forwards each run event to two observers in turn: the tally that counts it and the renderer that
 * writes its log lines. The overrides only wrap their own call in a lambda and state whether the
 * event is a failure; Pass does the rest. Since the observer calls have no parameter for that
 * mark, it travels in a variable of the reporting thread, and RenderingFailure reads it back while
 * a line is being appended.
 */
#include "cli/console_events.h"

namespace ferrowick::cli {

using text::Text;
using Observer = ui::RunObserver;

namespace {

// The log lines are appended on the thread that reports the event, so a
// flag of that thread tells the printer what the line it gets is.
thread_local bool rendering_failure = false;

// A post that was not sent counts as a failure just like one that failed; any other result leaves
// its lines unmarked.
bool IsFailure(ui::PostResult result) {
  return result == ui::PostResult::kFailed || result == ui::PostResult::kNotSent;
}

}  // namespace

// Must be asked on the thread that is appending the line: another thread has its own flag, which
// is false unless it is rendering a failure itself.
bool ConsoleEvents::RenderingFailure() { return rendering_failure; }

// Runs `call` twice, so a lambda must only pass its arguments on and never move from them. Both
// runs finish before this returns, which is why the lambdas can capture the event's arguments by
// reference.
template <typename Call>
void ConsoleEvents::Pass(bool failure, Call call) {
  // Counted before anything is rendered, so that the counts already include this event when its
  // lines reach the printer. The cast gives both receivers the one type the lambdas take.
  call(static_cast<Observer&>(tally_));
  // Saved, and not simply cleared afterwards: if an event is reported while another is being
  // rendered on this thread, the outer event's remaining lines must get their own mark back.
  const bool outer = rendering_failure;
  rendering_failure = failure;
  call(static_cast<Observer&>(renderer_));
  rendering_failure = outer;
}

void ConsoleEvents::ScrapeStarted() {
  Pass(false, [&](Observer& o) { o.ScrapeStarted(); });
}
void ConsoleEvents::ThreadCountRefused() {
  Pass(true, [&](Observer& o) { o.ThreadCountRefused(); });
}
void ConsoleEvents::ScrapeDone() {
  Pass(false, [&](Observer& o) { o.ScrapeDone(); });
}
void ConsoleEvents::ListPageFetched(const Text& url) {
  Pass(false, [&](Observer& o) { o.ListPageFetched(url); });
}
void ConsoleEvents::ListPageFailed(const Text& url, const Text& failure) {
  Pass(true, [&](Observer& o) { o.ListPageFailed(url, failure); });
}
void ConsoleEvents::LinkFound(int number, const Text& address) {
  Pass(false, [&](Observer& o) { o.LinkFound(number, address); });
}
void ConsoleEvents::LinkOffSite(const Text& address) {
  Pass(false, [&](Observer& o) { o.LinkOffSite(address); });
}
void ConsoleEvents::LinksListed(int links) {
  Pass(false, [&](Observer& o) { o.LinksListed(links); });
}
void ConsoleEvents::ArticlesStarted(int links) {
  Pass(false, [&](Observer& o) { o.ArticlesStarted(links); });
}
void ConsoleEvents::LinkSkipped(const Text& url) {
  Pass(false, [&](Observer& o) { o.LinkSkipped(url); });
}
void ConsoleEvents::ArticleFetched(const Text& title) {
  Pass(false, [&](Observer& o) { o.ArticleFetched(title); });
}
void ConsoleEvents::ArticleFailed(const Text& title, const Text& failure) {
  Pass(true, [&](Observer& o) { o.ArticleFailed(title, failure); });
}
// A retry is not marked as a failure; among the download events, ListPageFailed and ArticleFailed
// carry the mark.
void ConsoleEvents::DownloadRetried(const Text& url, const Text& reason) {
  Pass(false, [&](Observer& o) { o.DownloadRetried(url, reason); });
}
void ConsoleEvents::DownloadsSlowed(int in_flight) {
  Pass(false, [&](Observer& o) { o.DownloadsSlowed(in_flight); });
}
void ConsoleEvents::RowFilled(int done, int links) {
  Pass(false, [&](Observer& o) { o.RowFilled(done, links); });
}
// Here and in PostDone the mark depends on what the event holds; the other events have a fixed
// one.
void ConsoleEvents::ScrapeSummarized(const ui::ScrapeSummary& summary) {
  Pass(summary.rules_stale, [&](Observer& o) { o.ScrapeSummarized(summary); });
}
void ConsoleEvents::ArticlesEnded() {
  Pass(false, [&](Observer& o) { o.ArticlesEnded(); });
}
void ConsoleEvents::RunLogWritten() {
  Pass(false, [&](Observer& o) { o.RunLogWritten(); });
}
void ConsoleEvents::RunLogFailed(const Text& reason) {
  Pass(true, [&](Observer& o) { o.RunLogFailed(reason); });
}
void ConsoleEvents::LoginSucceeded() {
  Pass(false, [&](Observer& o) { o.LoginSucceeded(); });
}
void ConsoleEvents::LoginFailed(const Text& message) {
  Pass(true, [&](Observer& o) { o.LoginFailed(message); });
}
void ConsoleEvents::PostingStarted(int rows) {
  Pass(false, [&](Observer& o) { o.PostingStarted(rows); });
}
// Marked like LoginFailed, so a quiet run prints this line too.
void ConsoleEvents::LoginNeeded() {
  Pass(true, [&](Observer& o) { o.LoginNeeded(); });
}
// An image left at its source is no failure of the post.
void ConsoleEvents::ImageUploaded(const Text& source, const Text& blog_address) {
  Pass(false, [&](Observer& o) { o.ImageUploaded(source, blog_address); });
}
void ConsoleEvents::ImageNotUploaded(const Text& source, const Text& reason) {
  Pass(false, [&](Observer& o) { o.ImageNotUploaded(source, reason); });
}
void ConsoleEvents::PostDone(const ui::PostEvent& post) {
  Pass(IsFailure(post.result), [&](Observer& o) { o.PostDone(post); });
}
void ConsoleEvents::PostingWaiting(int seconds) {
  Pass(false, [&](Observer& o) { o.PostingWaiting(seconds); });
}
// Reaching the limit, like waiting or being stopped, is not marked as a failure, so the quiet mode
// leaves these lines out.
void ConsoleEvents::PostingLimitReached(int rows) {
  Pass(false, [&](Observer& o) { o.PostingLimitReached(rows); });
}
void ConsoleEvents::PostingStopped(int rows) {
  Pass(false, [&](Observer& o) { o.PostingStopped(rows); });
}
void ConsoleEvents::PostingDone() {
  Pass(false, [&](Observer& o) { o.PostingDone(); });
}
void ConsoleEvents::PostingEnded() {
  Pass(false, [&](Observer& o) { o.PostingEnded(); });
}
// Marked whatever `problem` is, so each kind of history trouble shows in a quiet run.
void ConsoleEvents::HistoryFailed(ui::HistoryProblem problem, const Text& reason) {
  Pass(true, [&](Observer& o) { o.HistoryFailed(problem, reason); });
}
void ConsoleEvents::PostsForgotten(int removed) {
  Pass(false, [&](Observer& o) { o.PostsForgotten(removed); });
}
void ConsoleEvents::RunFailed(ui::RunKind kind, const Text& reason) {
  Pass(true, [&](Observer& o) { o.RunFailed(kind, reason); });
}

}  // namespace ferrowick::cli
