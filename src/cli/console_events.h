// The run events of a headless run: each is counted by the run's tally
// first, then rendered into the console window's log as the window's log
// renders it. The lines an event renders reach the console printer marked
// as a failure or not (RenderingFailure), which is what the quiet mode
// prints. Events carry no progress into the window: the progress bar is
// drawn from the tally's counts.
#pragma once

#include "activity/log_renderer.h"
#include "cli/run_tally.h"
#include "ui/run_observer.h"
#include "ui/window.h"

namespace ferrowick::cli {

class ConsoleEvents : public ui::RunObserver {
 public:
  // `window` and `tally` outlive the events.
  ConsoleEvents(ui::Window& window, RunTally& tally) : renderer_(window), tally_(tally) {}

  // True while this thread renders the lines of a failure event.
  static bool RenderingFailure();

  void ScrapeStarted() override;
  void ThreadCountRefused() override;
  void ScrapeDone() override;
  void ListPageFetched(const text::Text& url) override;
  void ListPageFailed(const text::Text& url, const text::Text& failure) override;
  void LinkFound(int number, const text::Text& address) override;
  void LinkOffSite(const text::Text& address) override;
  void LinksListed(int links) override;
  void ArticlesStarted(int links) override;
  void LinkSkipped(const text::Text& url) override;
  void ArticleFetched(const text::Text& title) override;
  void ArticleFailed(const text::Text& title, const text::Text& failure) override;
  void DownloadRetried(const text::Text& url, const text::Text& reason) override;
  void DownloadsSlowed(int in_flight) override;
  void RowFilled(int done, int links) override;
  // Its lines are a failure's when the rules look stale: --quiet prints them.
  void ScrapeSummarized(const ui::ScrapeSummary& summary) override;
  void ArticlesEnded() override;
  void RunLogWritten() override;
  void RunLogFailed(const text::Text& reason) override;
  void LoginSucceeded() override;
  void LoginFailed(const text::Text& message) override;
  void PostingStarted(int rows) override;
  void LoginNeeded() override;
  void ImageUploaded(const text::Text& source, const text::Text& blog_address) override;
  void ImageNotUploaded(const text::Text& source, const text::Text& reason) override;
  void PostDone(const ui::PostEvent& post) override;
  void PostingWaiting(int seconds) override;
  void PostingLimitReached(int rows) override;
  void PostingStopped(int rows) override;
  void PostingDone() override;
  void PostingEnded() override;
  void HistoryFailed(ui::HistoryProblem problem, const text::Text& reason) override;
  void PostsForgotten(int removed) override;
  void RunFailed(ui::RunKind kind, const text::Text& reason) override;

 private:
  // Hands the event (`call` of a RunObserver) to the tally, then to the log
  // renderer with its lines marked as `failure`.
  template <typename Call>
  void Pass(bool failure, Call call);

  activity::LogRenderer renderer_;
  RunTally& tally_;
};

}  // namespace ferrowick::cli
