// What happens during a scrape, a login and a posting, one call for each
// thing: the core reports each outcome here as it happens, and its listeners
// turn it into what they show. The activity log is one of them (its renderer
// writes the log lines, `activity::LogRenderer`), the window's progress bar
// another, and ferrowick-run's tally, exit status and quiet mode a third.
// Every call may come from any thread of a run; a listener keeps its own lock.
// Texts are Text (GB18030), as the window shows them.
#pragma once

#include "text/text.h"

namespace ferrowick::ui {

// The run that ended by an exception.
enum class RunKind { kScrape, kLogin, kPosting };

// How one Results row's post went.
enum class PostResult {
  kPublished,
  kDraft,
  kFailed,    // the blog refused it, or the request got no answer
  kSkipped,   // this blog took it in an earlier run (跳过已发布)
  kNotSent,   // the blog takes no more posts after an earlier answer
  kWithheld,  // not sent: a skip rule holds it back (an error page, an empty article, …)
};

struct PostEvent {
  PostResult result = PostResult::kFailed;
  text::Text title;
  text::Text reason;  // kFailed: the blog's or the request's reason; kWithheld: the skip rule's
  int done = 0;       // rows handled so far, this one included
  int rows = 0;       // rows of the posting run
};

// What one scrape run's articles came out as, told once at its end.
struct ScrapeSummary {
  int links = 0;              // Link rows of the run
  int fetched = 0;            // articles with a page and a title and a content
  int empty_titles = 0;       // articles with a page whose title came out empty
  int empty_contents = 0;     // articles with a page whose content came out empty
  int page_errors = 0;        // answers with an HTTP error status (400 or more)
  int download_failures = 0;  // downloads that got no answer
  // The rules look broken: at least half of the articles with a page (and at
  // least kStaleRulesLeast of them) came out with an empty title or content.
  bool rules_stale = false;
  // When rules_stale: which markers found nothing, in words (GB18030), such
  // as "标题前标记“<h1>” 10 篇中 10 篇没有找到".
  text::Text stale_markers;
};

// The fewest empty articles that make a run's rules look broken.
inline constexpr int kStaleRulesLeast = 3;

enum class HistoryProblem { kOpenFailed, kWriteFailed, kReadFailed };

class RunObserver {
 public:
  virtual ~RunObserver() = default;

  // The scrape job: started on its thread, refused for a thread count below
  // 1, or done once its pool has closed.
  virtual void ScrapeStarted() {}
  virtual void ThreadCountRefused() {}
  virtual void ScrapeDone() {}

  // The scrape.
  virtual void ListPageFetched(const text::Text& /*url*/) {}
  // `failure` is the numbered failure text of the download.
  virtual void ListPageFailed(const text::Text& /*url*/, const text::Text& /*failure*/) {}
  // A Link row was appended: `number` is its ID.
  virtual void LinkFound(int /*number*/, const text::Text& /*address*/) {}
  // A match whose address leads to another host was left out.
  virtual void LinkOffSite(const text::Text& /*address*/) {}
  // The list pages are done: `links` Link rows.
  virtual void LinksListed(int /*links*/) {}
  // The articles of `links` Link rows are about to be fetched.
  virtual void ArticlesStarted(int /*links*/) {}
  // 只采集新文章: an earlier run fetched this link with a body.
  virtual void LinkSkipped(const text::Text& /*url*/) {}
  // A Results row was filled with an article fetched, or with what a failed
  // download left (`failure`: its numbered failure text).
  virtual void ArticleFetched(const text::Text& /*title*/) {}
  virtual void ArticleFailed(const text::Text& /*title*/, const text::Text& /*failure*/) {}
  // A download from the source site (a list page or an article) is tried
  // again after a wait: `reason` is the numbered failure text or the status
  // text of the try that failed ("503 Service Unavailable"). The row it fills
  // is the same as had it come the first time.
  virtual void DownloadRetried(const text::Text& /*url*/, const text::Text& /*reason*/) {}
  // The site pushed back (429 or 503): for the next minute at most
  // `in_flight` requests go to it at once.
  virtual void DownloadsSlowed(int /*in_flight*/) {}
  // Link row `done` of `links` is dealt with: its Results row is filled and
  // recorded, or it was skipped.
  virtual void RowFilled(int /*done*/, int /*links*/) {}
  // The articles of the run are dealt with (or the run was stopped): what
  // they came out as.
  virtual void ScrapeSummarized(const ScrapeSummary& /*summary*/) {}
  // The Scrape task ends, whichever way.
  virtual void ArticlesEnded() {}
  virtual void RunLogWritten() {}
  // `reason` is the system's, such as "No space left on device".
  virtual void RunLogFailed(const text::Text& /*reason*/) {}

  // The login: "登录成功", or the blog's message (or the failure text of a
  // request that got no answer).
  virtual void LoginSucceeded() {}
  virtual void LoginFailed(const text::Text& /*message*/) {}

  // The posting: `rows` Results rows to work through, one PostDone per row,
  // PostingDone when the loop got through them all, PostingEnded however it
  // ends.
  virtual void PostingStarted(int /*rows*/) {}
  // 发帖测试 with no login that succeeded: nothing is posted.
  virtual void LoginNeeded() {}
  // An image of an article posted to emlog pro, uploaded to the blog (at
  // `blog_address`) or not (`reason`); the post goes out either way.
  virtual void ImageUploaded(const text::Text& /*source*/, const text::Text& /*blog_address*/) {}
  virtual void ImageNotUploaded(const text::Text& /*source*/, const text::Text& /*reason*/) {}
  virtual void PostDone(const PostEvent& /*post*/) {}
  // 发布间隔: `seconds` left before the next post, once a second while the
  // run waits; 0 when the wait is over.
  virtual void PostingWaiting(int /*seconds*/) {}
  // The run ended before these `rows` (which it would have sent) because it
  // sent as many posts as 每次最多发布 allows, or because it was asked to
  // stop during a wait between posts.
  virtual void PostingLimitReached(int /*rows*/) {}
  virtual void PostingStopped(int /*rows*/) {}
  virtual void PostingDone() {}
  virtual void PostingEnded() {}

  // The history store: `reason` is SQLite's (or the file system's).
  virtual void HistoryFailed(HistoryProblem /*problem*/, const text::Text& /*reason*/) {}
  virtual void PostsForgotten(int /*removed*/) {}

  // A run that ended by an exception; `reason` says which ("内存不足", what()
  // of the exception, "未知错误").
  virtual void RunFailed(RunKind /*kind*/, const text::Text& /*reason*/) {}
};

}  // namespace ferrowick::ui
