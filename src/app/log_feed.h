// Carrying activity-log text to the window's thread. Other threads queue
// their text and go on; the window's thread inserts everything queued in one
// step, so a burst of lines costs one layout and one repaint instead of one
// per line. Each piece of text goes in whole, in the order it was queued.
#pragma once

#include <QObject>
#include <QString>

#include <condition_variable>
#include <functional>
#include <mutex>

namespace ferrowick::app {

class LogFeed {
 public:
  // `context` lives on the window's thread and outlives this object; `insert`
  // puts text at the end of the box and runs on the window's thread only.
  LogFeed(QObject* context, std::function<void(const QString&)> insert);

  // From the window's thread: inserts what is queued, then `text`. From any
  // other thread: queues `text` and asks the window's thread to insert it;
  // waits only while a large backlog (1 Mi characters) is still queued.
  void Append(const QString& text);

  // On the window's thread: inserts everything queued so far.
  void Flush();

 private:
  static constexpr qsizetype kMaxBacklog = 1 << 20;

  QObject* context_;
  std::function<void(const QString&)> insert_;
  std::mutex mutex_;
  std::condition_variable drained_;
  QString backlog_;
  bool flush_posted_ = false;
};

}  // namespace ferrowick::app
