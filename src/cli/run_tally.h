// What a headless run has done so far, read from the activity log's messages
// as they arrive: articles fetched and failed, list pages failed, posts sent
// and failed, what the history let the run skip, and other failures (a task
// that ended by an exception, a run-log file or a history that could not be
// written or read, a failed login). The log is where
// every part of the core reports each outcome, so the exit status, the
// progress bar and the quiet mode all follow from the same lines the window
// shows.
#pragma once

#include <mutex>
#include <string_view>

namespace ferrowick::cli {

enum class RunPhase { kScrape, kLogin, kPost };

struct RunCounts {
  int links = -1;  // Link rows of the scrape; -1 until the links are listed
  int articles = 0;
  int articles_skipped = 0;  // links an earlier run fetched (只采集新文章)
  int article_failures = 0;
  int list_page_failures = 0;
  int posts_total = -1;  // rows the posting run works through; -1 before it
  int posts = 0;         // sent, accepted or not, or skipped
  int posts_skipped = 0;  // rows this blog already took (跳过已发布)
  int post_failures = 0;
  int other_failures = 0;

  int Failures() const {
    return article_failures + list_page_failures + post_failures + other_failures;
  }
};

class RunTally {
 public:
  // Whether a message reports a failure: the quiet mode prints these.
  enum class Kind { kInfo, kFailure };

  void SetPhase(RunPhase phase);
  void SetLinks(int links);
  void SetPostsTotal(int rows);

  // Counts one log message (Text, without its time) and says what it is.
  Kind Note(std::string_view message);

  RunCounts Counts() const;

 private:
  mutable std::mutex mutex_;
  RunPhase phase_ = RunPhase::kScrape;
  RunCounts counts_;
};

// True when `message` (Text) starts with the UTF-8 text `prefix`.
bool StartsWithMessage(std::string_view message, std::string_view utf8_prefix);

}  // namespace ferrowick::cli
