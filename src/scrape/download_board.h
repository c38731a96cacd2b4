// The article downloads of one scrape run, shared between the Scrape task and
// the helper tasks that the job queues beside it on the same pool, so that up
// to `width` article requests run at once while the task still fills the
// Results rows strictly in table order.
//
// The task opens the board with the Link table's addresses and then takes the
// pages one by one in row order; each helper claims the next address not yet
// claimed, downloads it and leaves the page on the board. A claim is allowed
// only while fewer than `width` pages are claimed or held ahead of the row
// being filled, so at most `width` requests are in flight (helpers and the
// task together, as the task downloads a row itself when no helper has claimed
// it, or a later one while its own row is still on the way) and at most
// `width` pages wait in memory. When no helper ever runs, the task downloads
// every page itself, one after another.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

#include "text/text.h"

namespace ferrowick::scrape {

class DownloadBoard {
 public:
  using Fetch = std::function<text::Text(const text::Text& url)>;

  // `width` below 1 counts as 1. `fetch` downloads one page; it is called on
  // the task's and the helpers' threads, never under the board's lock.
  DownloadBoard(int width, Fetch fetch);
  DownloadBoard(const DownloadBoard&) = delete;
  DownloadBoard& operator=(const DownloadBoard&) = delete;

  // Task: the addresses of the rows to download, in row order.
  void Open(std::vector<text::Text> urls);
  // Task: the page of row `row` (0-based, called for 0, 1, 2 … in order).
  // Until it is there, the task downloads unclaimed rows itself (this one
  // first when no helper has claimed it) or waits for the helpers.
  text::Text Take(std::size_t row);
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
    text::Text page;
  };

  // True when the next address may be claimed now.
  bool CanClaim() const;
  // Claims the next address, downloads it without the lock and leaves the
  // page in its slot (dropped when the board has finished meanwhile). Called
  // and returns with `lock` held.
  void DownloadClaimed(std::unique_lock<std::mutex>& lock);

  const std::size_t width_;
  const Fetch fetch_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool open_ = false;
  bool finished_ = false;
  std::vector<text::Text> urls_;
  std::size_t next_take_ = 0;  // the row the task fills next
  std::deque<Slot> slots_;     // rows next_take_ … next_take_ + size - 1
};

}  // namespace ferrowick::scrape
