// What a window does with the run events: the activity log's lines
// (LogRenderer) and its progress bar (Window::SetProgress: 0 of the links
// when the articles start, each Link row as it is dealt with, each posted
// row, hidden when the task or the posting ends), and the status label when
// a scrape's rules look stale.
#pragma once

#include "activity/log_renderer.h"

namespace ferrowick::activity {

class WindowEvents : public LogRenderer {
 public:
  explicit WindowEvents(ui::Window& window) : LogRenderer(window), window_(window) {}

  void ArticlesStarted(int links) override;
  void RowFilled(int done, int links) override;
  // The log's lines; rules that look stale also go to the status label.
  void ScrapeSummarized(const ui::ScrapeSummary& summary) override;
  void ArticlesEnded() override;
  void PostingStarted(int rows) override;
  void PostDone(const ui::PostEvent& post) override;
  void PostingWaiting(int seconds) override;
  void PostingEnded() override;

 private:
  ui::Window& window_;
};

}  // namespace ferrowick::activity
