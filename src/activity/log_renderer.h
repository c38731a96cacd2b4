// The activity log as a listener of the run events: each event appends the
// line (or lines) the log has always shown for it, through ui::AppendLog.
#pragma once

#include "ui/run_observer.h"
#include "ui/window.h"

namespace ferrowick::activity {

// The summary line of a scrape ("本次采集：链接 N，成功 N，…") and, when its
// rules look stale, "规则可能已失效：" and the markers that found nothing.
text::Text SummaryLine(const ui::ScrapeSummary& summary);
text::Text StaleRulesLine(const ui::ScrapeSummary& summary);

class LogRenderer : public ui::RunObserver {
 public:
  // Appends to `window`'s log; `window` outlives the renderer.
  explicit LogRenderer(ui::Window& window) : window_(window) {}

  void ScrapeStarted() override;
  void ThreadCountRefused() override;
  void ScrapeDone() override;
  void ListPageFailed(const text::Text& url, const text::Text& failure) override;
  void LinkOffSite(const text::Text& address) override;
  void LinksListed(int links) override;
  void LinkSkipped(const text::Text& url) override;
  void ArticleFetched(const text::Text& title) override;
  void ArticleFailed(const text::Text& title, const text::Text& failure) override;
  void DownloadRetried(const text::Text& url, const text::Text& reason) override;
  void DownloadsSlowed(int in_flight) override;
  void ScrapeSummarized(const ui::ScrapeSummary& summary) override;
  void RunLogFailed(const text::Text& reason) override;
  void LoginSucceeded() override;
  void LoginFailed(const text::Text& message) override;
  void LoginNeeded() override;
  void ImageUploaded(const text::Text& source, const text::Text& blog_address) override;
  void ImageNotUploaded(const text::Text& source, const text::Text& reason) override;
  void PostDone(const ui::PostEvent& post) override;
  void PostingDone() override;
  void PostingLimitReached(int rows) override;
  void PostingStopped(int rows) override;
  void HistoryFailed(ui::HistoryProblem problem, const text::Text& reason) override;
  void PostsForgotten(int removed) override;
  void RunFailed(ui::RunKind kind, const text::Text& reason) override;

 private:
  ui::Window& window_;
};

}  // namespace ferrowick::activity
