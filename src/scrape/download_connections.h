// The connections a scrape run's downloads keep open: one transport handle
// for each thread that downloads (the Scrape task's and each helper's), so a
// thread's list pages and articles go over the one connection it opened to
// the source site, and a new https connection resumes the thread's TLS
// session. Nothing else crosses from one request to the next: every request
// sends its own headers, no cookie store is kept, and a failed or cut
// transfer drops its connection (transport::Handle).
//
// One handle per thread rather than one share object across threads: a
// thread never waits for another's lock to find or return a connection, a
// connection is only ever used by the thread that opened it, and the site
// sees exactly one connection per download thread for a whole run. What a
// share would add, TLS sessions and names reused across threads, saves one
// full handshake per thread per run.
//
// Beside the handles the object holds what the run's downloads share: their
// settings (DownloadSettings), the one certificate store every https
// connection of the run verifies with (read at the first https request), the
// gap between two requests (请求间隔), and the number of requests in flight,
// which a site pushing back (429, 503) lowers by half for a minute.
#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>
#include <unordered_map>

#include "http/transport.h"
#include "http/trust_store.h"
#include "scrape/download_settings.h"
#include "ui/run_observer.h"

namespace ferrowick::scrape {

class DownloadConnections {
 public:
  // `keep` false: every request opens and closes a connection of its own.
  // `events` hears of retries and slow-downs; null: nobody.
  explicit DownloadConnections(bool keep = true, DownloadSettings settings = {},
                               ui::RunObserver* events = nullptr);
  DownloadConnections(const DownloadConnections&) = delete;
  DownloadConnections& operator=(const DownloadConnections&) = delete;

  // The calling thread's handle, made at its first call; null when
  // connections are not kept. The handle stays the thread's until this object
  // goes, which closes every connection.
  http::transport::Handle* ForThisThread();
  // Closes the calling thread's handle and its connection now, for a thread
  // that downloads nothing more in this run: each helper closes its own as it
  // returns, beside the others, instead of the job closing them all one after
  // another once the pool has closed. A later ForThisThread makes a new one.
  void ReleaseThisThread();

  const DownloadSettings& settings() const { return settings_; }
  ui::RunObserver* events() const { return events_; }
  // The run's certificate store, read at the first call; null when the
  // settings share none.
  const http::transport::TrustStore* Trust();

  // Before a request: waits (in a run that retries) until fewer requests are
  // in flight than allowed, and until the gap since the last request's start
  // has passed. False (and no
  // turn taken) when `stop` is requested meanwhile.
  bool BeginRequest(const std::stop_token& stop);
  // After the request of a turn BeginRequest gave.
  void EndRequest();
  // The site answered 429 or 503: for the next minute at most half the width
  // (never below 1) is in flight. True when this starts a slow-down (it was
  // not slowed already), with the new number in `in_flight`.
  bool SlowDown(int* in_flight);

 private:
  int AllowedNow(std::chrono::steady_clock::time_point now) const;

  const bool keep_;
  const DownloadSettings settings_;
  ui::RunObserver* const events_;
  std::mutex mutex_;
  std::unordered_map<std::thread::id, std::unique_ptr<http::transport::Handle>> handles_;

  std::once_flag trust_once_;
  std::shared_ptr<const http::transport::TrustStore> trust_;

  std::mutex turn_mutex_;
  std::condition_variable_any turn_freed_;
  int in_flight_ = 0;
  std::chrono::steady_clock::time_point slowed_until_{};
  std::chrono::steady_clock::time_point next_start_{};
};

}  // namespace ferrowick::scrape
