// The window of the headless program: the stored window's fields, check
// boxes, category box, status label and tables, and an activity log whose
// every line goes on at once to a listener (the console printer) as well as
// into the log text that the run-log file receives. The run events go to the
// listener set with SetEvents (the run's ConsoleEvents), or else are rendered
// into the log alone.
#pragma once

#include <functional>
#include <mutex>

#include "activity/window_events.h"
#include "ui/stored_window.h"

namespace ferrowick::cli {

class ConsoleWindow : public ui::StoredWindow {
 public:
  // Called with each log line as it is appended ("[hh:mm:ss] message\r\n",
  // Text), one call at a time and in the order the lines enter the log.
  using LineListener = std::function<void(const text::Text& line)>;

  // Set before other threads use the window.
  void SetLineListener(LineListener listener);
  // Set before other threads use the window; `events` outlives it.
  void SetEvents(ui::RunObserver* events) { events_ = events; }

  ui::RunObserver& Events() override { return *events_; }

  // No one is there to dismiss a box: the message goes to the listener as a
  // log line of its own (not into the log text), and the call returns.
  void MessageBox(const text::Text& message, const text::Text& caption) override;

 protected:
  void LogAppended(const text::Text& text) override;

 private:
  // Held while a line is handed on, so lines reach the listener one at a
  // time.
  std::mutex listener_mutex_;
  LineListener listener_;
  activity::WindowEvents own_events_{*this};
  ui::RunObserver* events_ = &own_events_;
};

}  // namespace ferrowick::cli
