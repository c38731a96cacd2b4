#include "activity/window_events.h"

#include <string>

#include "publish/admin_pages.h"
#include "text/codecs.h"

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

// The bar says how long the wait between two posts still lasts.
void WindowEvents::PostingWaiting(int seconds) {
  window_.SetProgressNote(seconds > 0 ? text::Message(publish::kWaiting) + std::to_string(seconds) +
                                            text::Message(publish::kSecondsUnit)
                                      : text::Text());
}

void WindowEvents::PostingEnded() {
  window_.SetProgressNote({});
  window_.SetProgress(0, 0);
}

}  // namespace ferrowick::activity
