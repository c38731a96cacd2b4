// Where the log lines of a headless run are printed: each line as it happens,
// in UTF-8 with LF line ends ("[hh:mm:ss] message"), counted by the run's
// tally, filtered in quiet mode to the failures, with the progress bar
// erased before and redrawn after each line.
#pragma once

#include <cstdio>
#include <functional>
#include <mutex>
#include <string_view>

#include "cli/progress_bar.h"
#include "cli/run_tally.h"
#include "text/text.h"
#include "ui/window.h"

namespace ferrowick::cli {

class ConsolePrinter {
 public:
  // Lines go to `out`; `window` is read for the Link row count when the
  // links are listed. Every pointer outlives the printer.
  ConsolePrinter(std::FILE* out, bool quiet, RunTally* tally, ProgressBar* bar, ui::Window* window);

  // Called after each line with the number of articles the scrape has filled
  // so far (the JSON rows follow it). Set before the run starts.
  void SetArticlesListener(std::function<void(int articles)> listener);

  // One log line as the window's log gets it (Text, "[time] message\r\n").
  void Line(const text::Text& line);
  // A line of the run's own (UTF-8 message), printed in quiet mode too.
  void Print(std::string_view utf8_message);
  // Redraws the bar at once, or erases it for good at the end of the run.
  void Refresh();
  void EraseBar();

 private:
  void Write(std::string_view utf8_line);  // under mutex_

  std::FILE* out_;
  const bool quiet_;
  RunTally* tally_;
  ProgressBar* bar_;
  ui::Window* window_;
  std::function<void(int)> articles_listener_;
  std::mutex mutex_;
};

}  // namespace ferrowick::cli
