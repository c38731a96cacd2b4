/*
 * Turns run events into counters. Each handler changes counts_ under the mutex, and Counts copies
 * the whole struct under the same mutex, so a reader on another thread gets figures that belong
 * together. The texts that come with the events are ignored.
 */
#include "cli/run_tally.h"

namespace ferrowick::cli {

using text::Text;

void RunTally::ThreadCountRefused() {
  std::lock_guard lock(mutex_);
  ++counts_.other_failures;
}

void RunTally::PageCountRefused() {
  std::lock_guard lock(mutex_);
  ++counts_.other_failures;
}

void RunTally::ListPageFailed(const Text& /*url*/, const Text& /*failure*/) {
  std::lock_guard lock(mutex_);
  ++counts_.list_page_failures;
}

void RunTally::LinksListed(int links) {
  std::lock_guard lock(mutex_);
  counts_.links = links;
}

void RunTally::LinkSkipped(const Text& /*url*/) {
  std::lock_guard lock(mutex_);
  ++counts_.articles_skipped;
}

void RunTally::ArticleFetched(const Text& /*title*/) {
  std::lock_guard lock(mutex_);
  ++counts_.articles;
}

// A failed download still fills its row: it counts among the articles too.
void RunTally::ArticleFailed(const Text& /*title*/, const Text& /*failure*/) {
  // With three articles fetched and one failed, articles is 4 and article_failures is 1.
  std::lock_guard lock(mutex_);
  ++counts_.articles;
  ++counts_.article_failures;
}

void RunTally::ScrapeSummarized(const ui::ScrapeSummary& summary) {
  std::lock_guard lock(mutex_);
  // Set but not cleared here, so a later summary without the flag does not hide an earlier one.
  if (summary.rules_stale) counts_.rules_stale = true;
}

void RunTally::RunLogFailed(const Text& /*reason*/) {
  std::lock_guard lock(mutex_);
  ++counts_.other_failures;
}

void RunTally::LoginFailed(const Text& /*message*/) {
  std::lock_guard lock(mutex_);
  ++counts_.other_failures;
}

void RunTally::PostingStarted(int rows) {
  std::lock_guard lock(mutex_);
  counts_.posts_total = rows;
}

void RunTally::LoginNeeded() {
  std::lock_guard lock(mutex_);
  ++counts_.other_failures;
}

void RunTally::PostDone(const ui::PostEvent& post) {
  std::lock_guard lock(mutex_);
  // Counts every result, so the skipped, withheld and failed counters are parts of posts. One
  // event each of kPublished, kSkipped, kWithheld and kFailed gives posts 4 and 1 in each of those
  // three.
  ++counts_.posts;
  switch (post.result) {
    case ui::PostResult::kPublished:
    case ui::PostResult::kDraft:
      break;
    case ui::PostResult::kSkipped:
      ++counts_.posts_skipped;
      break;
    case ui::PostResult::kWithheld:
      ++counts_.posts_withheld;
      break;
    case ui::PostResult::kFailed:
    case ui::PostResult::kNotSent:
      ++counts_.post_failures;
      break;
  }
}

void RunTally::PostingLimitReached(int rows) {
  std::lock_guard lock(mutex_);
  // Assigned, not added: this and PostingStopped write the same counter, and the later event wins.
  counts_.posts_left = rows;
}

void RunTally::PostingStopped(int rows) {
  std::lock_guard lock(mutex_);
  counts_.posts_left = rows;
}

void RunTally::HistoryFailed(ui::HistoryProblem /*problem*/, const Text& /*reason*/) {
  std::lock_guard lock(mutex_);
  ++counts_.other_failures;
}

void RunTally::RunFailed(ui::RunKind /*kind*/, const Text& /*reason*/) {
  std::lock_guard lock(mutex_);
  ++counts_.other_failures;
}

void RunTally::SetPostsTotal(int rows) {
  std::lock_guard lock(mutex_);
  // PostingStarted writes this counter too, so its number replaces this one once the posting
  // starts.
  counts_.posts_total = rows;
}

RunCounts RunTally::Counts() const {
  std::lock_guard lock(mutex_);
  return counts_;
}

}  // namespace ferrowick::cli
