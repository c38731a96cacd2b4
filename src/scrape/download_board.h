// The article downloads of one scrape run, shared between the Scrape task and
// the helper tasks that the job queues beside it on the same pool, so that up
// to `width` article requests run at once while the task still fills the
// Results rows strictly in table order.
//
// The task opens the board with the Link table's addresses and then takes the
// pages one by one in row order; each helper claims the next address not yet
// claimed, downloads it and leaves the page on the board. A claim is allowed
// only while fewer than `width` downloads are in flight and fewer than
// kHeldPerWidth × `width` rows are claimed or held ahead of the row being
// filled, so at most `width` requests are in flight (helpers and the task
// together, as the task downloads a row itself when no helper has claimed it,
// or a later one while its own row is still on the way) and at most
// kHeldPerWidth × `width` pages wait in memory. A page that arrived does not
// keep its claim until the task takes it: its helper goes on to the next
// address at once, so the requests keep going out while the task is busy
// downloading a row of its own or filling rows, instead of in rounds. When no helper ever runs, the
// task downloads every page itself, one after another. A download that throws (a page too large for
// memory) is rethrown to the task at the Take of its row, so it ends the task on the task's own
// thread and never a helper.
//
// Wake-ups. Each event wakes only the threads that can act on it, over two
// condition variables, both waited on and notified under the board's lock:
//   - `page_arrived_` is the task's. The task waits only while its row is
//     still on the way and no claim is allowed; the event it waits for is the
//     arrival of its own row, and the helper that leaves that row (the front
//     slot) notifies it. Finish notifies it too. A claim freed meanwhile by
//     another row's arrival goes to a helper, which leaves the task free to
//     take its row the moment it arrives.
//   - `claim_allowed_` is the helpers'. A take frees at most one held row
//     and an arrival one download in flight, so each wakes one helper
//     (notify_one) when a claim is allowed after it; the opening allows up to `width` claims
//     and wakes them all, as do the claim of the last address (every idle
//     helper returns) and Finish.
// No wake-up is lost: a waiter tests its condition under the lock before it
// sleeps, and every change that can make a sleeping waiter's condition true
// notifies it under the same lock. A helper woken by a take whose claim was
// meanwhile used by another thread (the task, or a helper returning from its
// download) finds its condition false and sleeps again; the freed claim went
// to someone, so none goes unused while a helper sleeps.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

#include "text/text.h"

namespace ferrowick::scrape {

// One downloaded page, with the reason when its download failed.
struct FetchedPage {
  // Implicit from a page alone, for a download that cannot fail.
  FetchedPage(text::Text page = {}, text::Text failure_text = {}, text::Text status_text = {})
      : page(std::move(page)),
        failure_text(std::move(failure_text)),
        status_text(std::move(status_text)) {}
  text::Text page;
  text::Text failure_text;  // the numbered failure text; empty when it did not fail
  text::Text status_text;   // the HTTP outcome ("200 OK", or the failure text)
};

class DownloadBoard {
 public:
  using Fetch = std::function<FetchedPage(const text::Text& url)>;

  // `width` below 1 counts as 1. `fetch` downloads one page; it is called on
  // the task's and the helpers' threads, never under the board's lock.
  DownloadBoard(int width, Fetch fetch);
  DownloadBoard(const DownloadBoard&) = delete;
  DownloadBoard& operator=(const DownloadBoard&) = delete;

  // Task: the addresses of the rows to download, in row order.
  void Open(std::vector<text::Text> urls);
  // Task: the page of row `row` (0-based, called for 0, 1, 2 … in order).
  // Until it is there, the task downloads unclaimed rows itself (this one
  // first when no helper has claimed it) or waits for the helpers. When
  // `failure_text` is given, it receives the row's failure text (empty when
  // its download did not fail, or when no page is given), and `status_text`
  // the row's HTTP outcome the same way. Throws what the row's download
  // threw; the board stays usable for later rows.
  text::Text Take(std::size_t row, text::Text* failure_text = nullptr,
                  text::Text* status_text = nullptr);
  // Task: no more pages are wanted. Helpers return once their download in hand
  // has ended; pages still arriving are dropped. Idempotent.
  void Finish();

  // Helper: downloads pages until the board is finished or every address is
  // claimed, then returns. Returns at once on a finished board.
  void Help();

 private:
  enum class SlotState { kClaimed, kArrived };
  struct Slot {
    SlotState state = SlotState::kClaimed;
    FetchedPage page;
    std::exception_ptr error;  // what the download threw, if it threw
  };

  // True when the next address may be claimed now.
  bool CanClaim() const;
  // True when every address has been claimed (none left for a helper).
  bool AllClaimed() const;
  // Claims the next address, downloads it without the lock and leaves the
  // page in its slot (dropped when the board has finished meanwhile). Called
  // and returns with `lock` held.
  void DownloadClaimed(std::unique_lock<std::mutex>& lock);

  // How many rows, in multiples of the width, may be claimed or held ahead
  // of the row being filled.
  static constexpr std::size_t kHeldPerWidth = 2;

  const std::size_t width_;
  const Fetch fetch_;
  std::mutex mutex_;
  std::condition_variable page_arrived_;   // the task: its row has arrived
  std::condition_variable claim_allowed_;  // the helpers: a claim is allowed
  bool open_ = false;
  bool finished_ = false;
  std::vector<text::Text> urls_;
  std::size_t next_take_ = 0;  // the row the task fills next
  std::size_t in_flight_ = 0;  // claimed slots whose download has not ended
  std::deque<Slot> slots_;     // rows next_take_ … next_take_ + size - 1
};

}  // namespace ferrowick::scrape
