// Where the log lines of a headless run are printed: each line as it happens,
// in UTF-8 with LF line ends ("[hh:mm:ss] message"), filtered in quiet mode to
// the lines of failure events (ConsoleEvents), with the progress bar erased
// before and redrawn from the run's tally after each line.
#pragma once

#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

#include "cli/progress_bar.h"
#include "cli/run_tally.h"
#include "text/text.h"

namespace ferrowick::cli {

class ConsolePrinter {
 public:
  // Lines go to `out`. Every pointer outlives the printer.
  ConsolePrinter(std::FILE* out, bool quiet, RunTally* tally, ProgressBar* bar);

  // Called after each line with the number of articles the scrape has filled
  // so far (the JSON rows follow it). Set before the run starts.
  void SetArticlesListener(std::function<void(int articles)> listener);

  // One log line as the window's log gets it (Text, "[time] message\r\n");
  // `failure` when it is a line of a failure event.
  void Line(const text::Text& line, bool failure);
  // A line of the run's own (UTF-8 message), printed in quiet mode too.
  void Print(std::string_view utf8_message);
  // Redraws the bar at once, or erases it for good at the end of the run.
  void Refresh();
  void EraseBar();
  // Put before every line printed from now on ("[名称] " for --every-task);
  // set before the run starts.
  void SetPrefix(std::string utf8_prefix) { prefix_ = std::move(utf8_prefix); }

 private:
  void Write(std::string_view utf8_line);  // under mutex_

  std::FILE* out_;
  const bool quiet_;
  RunTally* tally_;
  ProgressBar* bar_;
  std::function<void(int)> articles_listener_;
  std::string prefix_;
  std::mutex mutex_;
};

}  // namespace ferrowick::cli
