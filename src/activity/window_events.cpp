#include "activity/window_events.h"

namespace ferrowick::activity {

void WindowEvents::ArticlesStarted(int links) { window_.SetProgress(0, links); }

void WindowEvents::RowFilled(int done, int links) { window_.SetProgress(done, links); }

void WindowEvents::ScrapeSummarized(const ui::ScrapeSummary& summary) {
  LogRenderer::ScrapeSummarized(summary);
  if (!summary.rules_stale) return;
  window_.ShowStatusLabel();
  window_.SetStatusText(StaleRulesLine(summary));
}

void WindowEvents::ArticlesEnded() { window_.SetProgress(0, 0); }

// No rows: nothing to show.
void WindowEvents::PostingStarted(int rows) {
  if (rows > 0) window_.SetProgress(0, rows);
}

// The row's lines first, then the step.
void WindowEvents::PostDone(const ui::PostEvent& post) {
  LogRenderer::PostDone(post);
  window_.SetProgress(post.done, post.rows);
}

void WindowEvents::PostingEnded() { window_.SetProgress(0, 0); }

}  // namespace ferrowick::activity
