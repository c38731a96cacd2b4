/*
 * Other threads add to one shared string, and a single posted Flush empties it for them all.
 */
#include "app/log_feed.h"

#include <QMetaObject>

#include <utility>

#include "app/gui_thread.h"

namespace ferrowick::app {

LogFeed::LogFeed(QObject* context, std::function<void(const QString&)> insert)
    : context_(context), insert_(std::move(insert)) {}

void LogFeed::Append(const QString& text) {
  if (OnThreadOf(context_)) {
    Flush();
    insert_(text);
    return;
  }
  std::unique_lock lock(mutex_);
  // The limit is tested before adding: with 1,048,575 characters queued, a piece of 10 still goes
  // in whole and makes 1,048,585.
  drained_.wait(lock, [this] { return backlog_.size() < kMaxBacklog; });
  backlog_ += text;
  if (!flush_posted_) {
    flush_posted_ = true;
    QMetaObject::invokeMethod(
        context_, [this] { Flush(); }, Qt::QueuedConnection);
  }
}

void LogFeed::Flush() {
  QString batch;
  {
    std::lock_guard lock(mutex_);
    batch.swap(backlog_);
    // Cleared under the same lock as the swap, so text queued afterwards posts a new flush.
    flush_posted_ = false;
  }
  drained_.notify_all();
  if (!batch.isEmpty()) insert_(batch);
}

}  // namespace ferrowick::app
