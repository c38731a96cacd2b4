#include "scrape/download_connections.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace ferrowick::scrape {

namespace {

constexpr std::chrono::minutes kSlowDownTime{1};

}  // namespace

DownloadConnections::DownloadConnections(bool keep, DownloadSettings settings,
                                         ui::RunObserver* events)
    : keep_(keep), settings_(std::move(settings)), events_(events) {}

http::transport::Handle* DownloadConnections::ForThisThread() {
  if (!keep_) return nullptr;
  std::lock_guard lock(mutex_);
  std::unique_ptr<http::transport::Handle>& handle = handles_[std::this_thread::get_id()];
  if (!handle) handle = std::make_unique<http::transport::Handle>();
  return handle.get();
}

void DownloadConnections::ReleaseThisThread() {
  std::unique_ptr<http::transport::Handle> handle;
  {
    std::lock_guard lock(mutex_);
    const auto found = handles_.find(std::this_thread::get_id());
    if (found == handles_.end()) return;
    handle = std::move(found->second);
    handles_.erase(found);
  }
  // Closed outside the lock, so no other thread waits for the close.
}

const http::transport::TrustStore* DownloadConnections::Trust() {
  if (!settings_.shared_trust) return nullptr;
  std::call_once(trust_once_, [this] {
    std::vector<std::string> extra;
    if (!settings_.ca_file.empty()) extra.push_back(settings_.ca_file);
    trust_ = http::transport::TrustStore::Load(settings_.ca_bundle, extra);
  });
  return trust_.get();
}

int DownloadConnections::AllowedNow(std::chrono::steady_clock::time_point now) const {
  const int width = std::max(1, settings_.width);
  return now < slowed_until_ ? std::max(1, width / 2) : width;
}

bool DownloadConnections::BeginRequest(const std::stop_token& stop) {
  std::unique_lock lock(turn_mutex_);
  // Only a run that retries slows down; without retries the board alone
  // bounds the requests in flight.
  for (; settings_.retries > 0;) {
    const auto now = std::chrono::steady_clock::now();
    if (in_flight_ < AllowedNow(now)) break;
    // A slow-down that runs out lets more in without anyone finishing. The
    // wait gets its own copy of the end: it reads its time limit while the
    // lock is let go, when a SlowDown may move slowed_until_ (the loop then
    // looks again).
    const auto slowed_until = slowed_until_;
    const bool stopped =
        now < slowed_until
            ? !turn_freed_.wait_until(
                  lock, stop, slowed_until,
                  [&] { return in_flight_ < AllowedNow(std::chrono::steady_clock::now()); }) &&
                  stop.stop_requested()
            : !turn_freed_.wait(lock, stop, [&] {
                return in_flight_ < AllowedNow(std::chrono::steady_clock::now());
              });
    if (stopped) return false;
  }
  ++in_flight_;
  if (settings_.delay_ms <= 0) return true;
  // Each request's start is reserved in turn, the gap after the one before.
  const auto now = std::chrono::steady_clock::now();
  const auto start = std::max(now, next_start_);
  next_start_ = start + std::chrono::milliseconds(settings_.delay_ms);
  lock.unlock();
  if (start > now) {
    std::mutex sleep_mutex;
    std::condition_variable_any sleeper;
    std::unique_lock sleep_lock(sleep_mutex);
    sleeper.wait_until(sleep_lock, stop, start, [] { return false; });
    if (stop.stop_requested()) {
      EndRequest();
      return false;
    }
  }
  return true;
}

void DownloadConnections::EndRequest() {
  {
    std::lock_guard lock(turn_mutex_);
    --in_flight_;
  }
  turn_freed_.notify_all();
}

bool DownloadConnections::SlowDown(int* in_flight) {
  std::lock_guard lock(turn_mutex_);
  const auto now = std::chrono::steady_clock::now();
  const bool started = now >= slowed_until_;
  slowed_until_ = now + kSlowDownTime;
  if (in_flight != nullptr) *in_flight = AllowedNow(now);
  return started;
}

}  // namespace ferrowick::scrape
