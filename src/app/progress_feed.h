// Carrying a job's progress to the window's thread. Only the latest figure
// matters, so other threads overwrite one pending figure and go on; the
// window's thread shows whatever is pending when it gets to it, so a burst of
// updates costs one repaint. A hide that follows a figure still pending keeps
// it, so the job's last figure is shown before the bar goes. Nothing here
// ever waits for the window.
#pragma once

#include <QObject>

#include <functional>
#include <mutex>

namespace ferrowick::app {

class ProgressFeed {
 public:
  // `context` lives on the window's thread and outlives this object; `show`
  // runs on the window's thread only.
  ProgressFeed(QObject* context, std::function<void(int done, int total)> show);

  // From the window's thread: shows the figure at once. From any other
  // thread: makes it the pending one and asks the window's thread to show it.
  void Set(int done, int total);

  // On the window's thread: shows the pending figure, if any.
  void Flush();

 private:
  QObject* context_;
  std::function<void(int, int)> show_;
  std::mutex mutex_;
  int done_ = 0;
  int total_ = 0;          // of the pending figure; 0: none
  bool hide_ = false;      // hide once the pending figure is shown
  bool posted_ = false;
};

}  // namespace ferrowick::app
