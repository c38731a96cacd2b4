#include "scrape/download_board.h"

#include <utility>

namespace ferrowick::scrape {

namespace {
using text::Text;
}  // namespace

DownloadBoard::DownloadBoard(int width, Fetch fetch)
    : width_(width < 1 ? 1 : static_cast<std::size_t>(width)), fetch_(std::move(fetch)) {}

void DownloadBoard::Open(std::vector<Text> urls) {
  {
    std::lock_guard lock(mutex_);
    urls_ = std::move(urls);
    open_ = true;
  }
  // Up to `width` claims are allowed now (or, with no addresses, every
  // helper returns).
  claim_allowed_.notify_all();
}

bool DownloadBoard::CanClaim() const {
  const std::size_t next_claim = next_take_ + slots_.size();
  return open_ && !finished_ && next_claim < urls_.size() && in_flight_ < width_ &&
         slots_.size() < kHeldPerWidth * width_;
}

bool DownloadBoard::AllClaimed() const {
  return open_ && next_take_ + slots_.size() >= urls_.size();
}

Text DownloadBoard::Take(std::size_t row, Text* failure_text, Text* status_text) {
  if (failure_text != nullptr) failure_text->clear();
  if (status_text != nullptr) status_text->clear();
  std::unique_lock lock(mutex_);
  // Out of order, beyond the addresses or after the end: nothing.
  if (finished_ || row != next_take_ || row >= urls_.size()) return Text();
  for (;;) {
    if (finished_) return Text();
    if (!slots_.empty() && slots_.front().state == SlotState::kArrived) break;
    if (CanClaim()) {
      // While its row is not there, the task downloads the next unclaimed row
      // itself (its own row when nobody has claimed it), as one of the
      // `width` downloads in flight.
      DownloadClaimed(lock);
      continue;
    }
    page_arrived_.wait(lock, [this] {
      return finished_ || slots_.front().state == SlotState::kArrived || CanClaim();
    });
  }
  FetchedPage page = std::move(slots_.front().page);
  const std::exception_ptr error = slots_.front().error;
  slots_.pop_front();
  ++next_take_;
  // The window moved by one row: one more claim is allowed, for one helper.
  const bool claim_freed = CanClaim();
  lock.unlock();
  if (claim_freed) claim_allowed_.notify_one();
  if (error) std::rethrow_exception(error);
  if (failure_text != nullptr) *failure_text = std::move(page.failure_text);
  if (status_text != nullptr) *status_text = std::move(page.status_text);
  return std::move(page.page);
}

void DownloadBoard::DownloadClaimed(std::unique_lock<std::mutex>& lock) {
  const std::size_t row = next_take_ + slots_.size();
  slots_.emplace_back();
  ++in_flight_;
  if (AllClaimed()) claim_allowed_.notify_all();  // idle helpers have nothing left
  const Text url = urls_[row];
  lock.unlock();
  FetchedPage page;
  std::exception_ptr error;
  try {
    page = fetch_(url);
  } catch (...) {
    error = std::current_exception();
  }
  lock.lock();
  if (finished_) return;
  --in_flight_;
  Slot& slot = slots_[row - next_take_];
  slot.page = std::move(page);
  slot.error = std::move(error);
  slot.state = SlotState::kArrived;
  // Only the task waits for pages, and only for the row it fills next.
  if (row == next_take_) page_arrived_.notify_one();
  // The ended download freed a claim: an idle helper starts the next one at
  // once, rather than after the task has taken this page.
  if (CanClaim()) claim_allowed_.notify_one();
}

void DownloadBoard::Finish() {
  {
    std::lock_guard lock(mutex_);
    finished_ = true;
    slots_.clear();
    in_flight_ = 0;
  }
  page_arrived_.notify_all();
  claim_allowed_.notify_all();
}

void DownloadBoard::Help() {
  std::unique_lock lock(mutex_);
  for (;;) {
    claim_allowed_.wait(lock, [this] { return finished_ || CanClaim() || AllClaimed(); });
    if (!CanClaim()) return;  // finished, or every address is claimed
    DownloadClaimed(lock);
    if (finished_) return;
  }
}

}  // namespace ferrowick::scrape
