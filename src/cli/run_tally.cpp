/*
 * Sorts each log message into a counter by its opening words and tells whether it reports a
 * failure. Fixed prefixes are tested first; what they leave is judged by the current phase, so
 * SetPhase has to come before the messages of its step. One mutex covers the phase and the
 * counters, so messages can arrive on one thread while another reads the counts.
 */
#include "cli/run_tally.h"

#include "history/messages.h"
#include "http/status_texts.h"
#include "publish/admin_pages.h"
#include "scrape/messages.h"
#include "text/codecs.h"

namespace ferrowick::cli {
namespace {

using publish::kAlreadyPosted;
using publish::kLoginError;
using publish::kLoginSucceeded;
using publish::kPostFailed;
using publish::kPosting;
using publish::kPostingError;
using scrape::kAlreadyFetched;
using scrape::kArticleLine;
using scrape::kListPageFailed;
using scrape::kRunLogFailed;
using scrape::kTaskFailed;

}  // namespace

bool StartsWithMessage(std::string_view message, std::string_view utf8_prefix) {
  const text::Text prefix = text::Message(utf8_prefix);
  // substr cuts at the message's end, so a message shorter than the prefix compares unequal. The
  // prefix is converted first because the message is Text, not UTF-8.
  return message.substr(0, prefix.size()) == prefix;
}

void RunTally::SetPhase(RunPhase phase) {
  std::lock_guard lock(mutex_);
  phase_ = phase;
}

void RunTally::SetLinks(int links) {
  std::lock_guard lock(mutex_);
  counts_.links = links;
}

void RunTally::SetPostsTotal(int rows) {
  std::lock_guard lock(mutex_);
  counts_.posts_total = rows;
}

RunTally::Kind RunTally::Note(std::string_view message) {
  std::lock_guard lock(mutex_);
  if (StartsWithMessage(message, kArticleLine)) {
    ++counts_.articles;
    return Kind::kInfo;
  }
  if (StartsWithMessage(message, kPosting)) {
    ++counts_.posts;
    return Kind::kInfo;
  }
  // Unlike a skipped post, a skipped link does not raise the main counter: articles stays as it
  // was.
  if (StartsWithMessage(message, kAlreadyFetched)) {
    ++counts_.articles_skipped;
    return Kind::kInfo;
  }
  // posts counts rows dealt with, whatever became of them. One message taken by each of the three
  // post branches gives posts 3, posts_skipped 1 and post_failures 1.
  if (StartsWithMessage(message, kAlreadyPosted)) {
    ++counts_.posts;
    ++counts_.posts_skipped;
    return Kind::kInfo;
  }
  if (StartsWithMessage(message, kPostFailed)) {
    ++counts_.posts;
    ++counts_.post_failures;
    return Kind::kFailure;
  }
  if (StartsWithMessage(message, kListPageFailed)) {
    ++counts_.list_page_failures;
    return Kind::kFailure;
  }
  // Tested ahead of the phase, so these count as other failures whichever step logs them, and a
  // kLoginError line during the login is counted just once.
  if (StartsWithMessage(message, kTaskFailed) || StartsWithMessage(message, kPostingError) ||
      StartsWithMessage(message, kRunLogFailed) || StartsWithMessage(message, kLoginError) ||
      StartsWithMessage(message, history::kOpenFailed) ||
      StartsWithMessage(message, history::kWriteFailed) ||
      StartsWithMessage(message, history::kReadFailed)) {
    ++counts_.other_failures;
    return Kind::kFailure;
  }
  if (phase_ == RunPhase::kLogin) {
    // The login writes one line: "登录成功", or the blog's message (or the
    // failure text of a request that got no answer) when it failed.
    if (message == text::Message(kLoginSucceeded)) return Kind::kInfo;
    ++counts_.other_failures;
    return Kind::kFailure;
  }
  if (http::status::IsFailureText(message)) {
    // The failure text a failed article download logs after its line.
    if (phase_ == RunPhase::kScrape) {
      // The article itself was counted by its own line, so a failed download leaves articles 1 and
      // article_failures 1.
      ++counts_.article_failures;
    } else {
      ++counts_.other_failures;
    }
    return Kind::kFailure;
  }
  return Kind::kInfo;
}

// Returns a copy made under the lock, so its counters all belong to the same moment.
RunCounts RunTally::Counts() const {
  std::lock_guard lock(mutex_);
  return counts_;
}

}  // namespace ferrowick::cli
