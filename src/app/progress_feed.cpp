/*
 * Figures set from other threads overwrite one another under the mutex, and one queued Flush
 * delivers the latest; on the window's thread they are shown directly.
 */
#include "app/progress_feed.h"

#include <QMetaObject>

#include <utility>

#include "app/gui_thread.h"

namespace ferrowick::app {

ProgressFeed::ProgressFeed(QObject* context, std::function<void(int, int)> show)
    : context_(context), show_(std::move(show)) {}

void ProgressFeed::Set(int done, int total) {
  if (OnThreadOf(context_)) {
    Flush();
    show_(done, total);
    return;
  }
  std::lock_guard lock(mutex_);
  if (total > 0) {
    done_ = done;
    total_ = total;
    hide_ = false;
  } else {
    hide_ = true;
  }
  if (!posted_) {
    posted_ = true;
    QMetaObject::invokeMethod(
        context_, [this] { Flush(); }, Qt::QueuedConnection);
  }
}

void ProgressFeed::Flush() {
  int done = 0;
  int total = 0;
  bool hide = false;
  {
    // The figure is taken under the lock but shown after it, so show_ runs without the mutex held
    // and a later Set can post again.
    std::lock_guard lock(mutex_);
    posted_ = false;
    std::swap(total, total_);
    std::swap(hide, hide_);
    done = done_;
  }
  if (total > 0) show_(done, total);
  if (hide) show_(0, 0);
}

}  // namespace ferrowick::app
