// The one-line progress bar a headless run redraws on standard error when
// that is a terminal: articles fetched / total, posts sent / total and the
// rate of the step under way. It is never drawn into a pipe or a file.
#pragma once

#include <chrono>
#include <cstdio>
#include <string>

#include "cli/run_tally.h"

namespace ferrowick::cli {

class ProgressBar {
 public:
  // Draws on `terminal` only when it is a terminal (isatty).
  explicit ProgressBar(std::FILE* terminal);

  bool enabled() const { return enabled_; }
  // Redraws the bar from `counts`, at most ten times a second unless `now`.
  void Update(const RunCounts& counts, bool now = false);
  // Erases the bar, so that a line can be written where it stood; the next
  // Update draws it again.
  void Erase();

  // The bar's text for `counts` after `seconds` of the current step.
  static std::string Line(const RunCounts& counts, double seconds);

 private:
  using Clock = std::chrono::steady_clock;

  std::FILE* terminal_;
  bool enabled_;
  bool shown_ = false;
  Clock::time_point started_ = Clock::now();
  Clock::time_point drawn_{};
  // Where the rate is measured from: the start of the posts once they begin.
  bool posting_ = false;
};

}  // namespace ferrowick::cli
