/*
 * Looks up the calling thread's handle under a mutex; each handle is heap-allocated, so its
 * pointer survives later growth of the map.
 */
#include "scrape/download_connections.h"

namespace ferrowick::scrape {

http::transport::Handle* DownloadConnections::ForThisThread() {
  if (!keep_) return nullptr;
  std::lock_guard lock(mutex_);
  std::unique_ptr<http::transport::Handle>& handle = handles_[std::this_thread::get_id()];
  if (!handle) handle = std::make_unique<http::transport::Handle>();
  return handle.get();
}

}  // namespace ferrowick::scrape
