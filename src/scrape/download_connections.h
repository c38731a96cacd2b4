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
#pragma once

#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "http/transport.h"

namespace ferrowick::scrape {

class DownloadConnections {
 public:
  // `keep` false: every request opens and closes a connection of its own.
  explicit DownloadConnections(bool keep = true) : keep_(keep) {}
  DownloadConnections(const DownloadConnections&) = delete;
  DownloadConnections& operator=(const DownloadConnections&) = delete;

  // The calling thread's handle, made at its first call; null when
  // connections are not kept. The handle stays the thread's until this object
  // goes, which closes every connection.
  http::transport::Handle* ForThisThread();

 private:
  const bool keep_;
  std::mutex mutex_;
  std::unordered_map<std::thread::id, std::unique_ptr<http::transport::Handle>> handles_;
};

}  // namespace ferrowick::scrape
