// What a headless run has done so far, counted from the run events as they
// arrive: articles fetched and failed, list pages failed, posts sent and
// failed, what the history let the run skip, and other failures (a run that
// ended by an exception, a run-log file or a history that could not be
// written, opened or read, a refused login). The exit status and the
// progress bar follow from these counts; no log text is read.
#pragma once

#include <mutex>

#include "ui/run_observer.h"

namespace ferrowick::cli {

struct RunCounts {
  int links = -1;  // Link rows of the scrape; -1 until the links are listed
  int articles = 0;
  int articles_skipped = 0;  // links an earlier run fetched (只采集新文章)
  int article_failures = 0;
  int list_page_failures = 0;
  int posts_total = -1;  // rows the posting run works through; -1 before it
  int posts = 0;         // sent, accepted or not, or skipped
  int posts_skipped = 0;  // rows this blog already took (跳过已发布)
  // Rows a skip rule kept from the blog (an error page, an empty article, …).
  int posts_withheld = 0;
  // The scrape's summary said that its rules look stale (规则可能已失效).
  bool rules_stale = false;
  int post_failures = 0;
  int posts_left = 0;     // rows left for the next run (每次最多发布, a stop during a wait)
  int other_failures = 0;

  int Failures() const {
    return article_failures + list_page_failures + post_failures + other_failures;
  }
};

class RunTally : public ui::RunObserver {
 public:
  void ThreadCountRefused() override;
  void PageCountRefused() override;
  void ListPageFailed(const text::Text& url, const text::Text& failure) override;
  void LinksListed(int links) override;
  void LinkSkipped(const text::Text& url) override;
  void ArticleFetched(const text::Text& title) override;
  void ArticleFailed(const text::Text& title, const text::Text& failure) override;
  void ScrapeSummarized(const ui::ScrapeSummary& summary) override;
  void RunLogFailed(const text::Text& reason) override;
  void LoginFailed(const text::Text& message) override;
  void PostingStarted(int rows) override;
  void LoginNeeded() override;
  void PostDone(const ui::PostEvent& post) override;
  void PostingLimitReached(int rows) override;
  void PostingStopped(int rows) override;
  void HistoryFailed(ui::HistoryProblem problem, const text::Text& reason) override;
  void RunFailed(ui::RunKind kind, const text::Text& reason) override;

  // The rows the posting will work through, known once the login succeeded:
  // the summary names the posts even when the posting ends before it starts.
  void SetPostsTotal(int rows);

  RunCounts Counts() const;

 private:
  mutable std::mutex mutex_;
  RunCounts counts_;
};

}  // namespace ferrowick::cli
