/*
 * Draws the bar over itself on one terminal line and remembers whether it stands there, so that it
 * can be erased before other output. It takes no lock; ConsolePrinter calls it under its own
 * mutex.
 */
#include "cli/progress_bar.h"

#include <unistd.h>

#include <cstdio>

namespace ferrowick::cli {
namespace {

// A negative total is not known yet: 3 of -1 gives "3/?".
std::string Share(int done, int total) {
  return std::to_string(done) + "/" + (total < 0 ? std::string("?") : std::to_string(total));
}

}  // namespace

ProgressBar::ProgressBar(std::FILE* terminal)
    : terminal_(terminal), enabled_(terminal != nullptr && ::isatty(::fileno(terminal)) == 1) {}

std::string ProgressBar::Line(const RunCounts& counts, double seconds) {
  const bool posting = counts.posts_total >= 0;
  const int done = posting ? counts.posts : counts.articles;
  char rate[32];
  // The rate leaves out skipped articles, though the count shown includes them. At zero seconds it
  // is 0.0, which avoids the division.
  std::snprintf(rate, sizeof rate, "%.1f", seconds > 0 ? done / seconds : 0.0);
  std::string text = "采集 " + Share(counts.articles + counts.articles_skipped, counts.links) + " 篇";
  if (posting) text += "  发布 " + Share(counts.posts, counts.posts_total) + " 篇";
  text += "  " + std::string(rate) + " 篇/秒";
  return text;
}

void ProgressBar::Update(const RunCounts& counts, bool now) {
  if (!enabled_) return;
  const Clock::time_point at = Clock::now();
  // Happens once: 10 posts in the 5 seconds after a long scrape show 2.0, undiluted by the
  // scrape's time.
  if (!posting_ && counts.posts_total >= 0) {
    posting_ = true;
    started_ = at;
  }
  // An erased bar is redrawn even within the 100 ms, so it returns after each printed line.
  if (!now && shown_ && at - drawn_ < std::chrono::milliseconds(100)) return;
  drawn_ = at;
  const double seconds = std::chrono::duration<double>(at - started_).count();
  // Carriage return, the bar, then erase to the end of the line.
  std::fprintf(terminal_, "\r%s\x1b[K", Line(counts, seconds).c_str());
  std::fflush(terminal_);
  shown_ = true;
}

void ProgressBar::Erase() {
  if (!enabled_ || !shown_) return;
  std::fputs("\r\x1b[K", terminal_);
  std::fflush(terminal_);
  shown_ = false;
}

}  // namespace ferrowick::cli
