// A Window held in memory, for tests, benchmarks and fuzz targets that drive
// the core without Qt: the stored window's state, and the message boxes it
// was asked to show.
#pragma once

#include <functional>
#include <mutex>
#include <vector>

#include "activity/window_events.h"
#include "ui/stored_window.h"

namespace ferrowick::testing {

class MemoryWindow : public ui::StoredWindow {
 public:
  // The rule controls hold the rules table's defaults, as the window's do.
  MemoryWindow();
  void MessageBox(const text::Text& message, const text::Text& caption) override;
  // Recorded, in order; see Progress().
  void SetProgress(int done, int total) override;
  // The log's lines and the progress, as the window renders them.
  ui::RunObserver& Events() override { return events_; }

  struct ShownMessage {
    text::Text message;
    text::Text caption;
  };
  std::vector<ShownMessage> Messages();
  // Every SetProgress call so far as (done, total).
  std::vector<std::pair<int, int>> Progress();
  // Called (outside the lock) each time MessageBox is shown.
  void OnMessageBox(std::function<void(const ShownMessage&)> handler);

 private:
  std::mutex mutex_;
  std::vector<ShownMessage> messages_;
  std::vector<std::pair<int, int>> progress_;
  std::function<void(const ShownMessage&)> on_message_;
  activity::WindowEvents events_{*this};
};

}  // namespace ferrowick::testing
