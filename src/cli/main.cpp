// ferrowick-run: the scrape and the posting without a window, for schedules
// and scripts. See docs/scheduling.md.
#include <cstdio>
#include <cstdlib>
#include <variant>

#include "cli/command_line.h"
#include "cli/extract_run.h"
#include "cli/headless_run.h"
#include "cli/stop_signals.h"

int main(int argc, char** argv) {
  // Before any other thread starts, so that every thread has the signals blocked.
  ferrowick::cli::WatchStopSignals();
  auto parsed = ferrowick::cli::ParseCommandLine(argc, argv);
  int status = 0;
  if (std::holds_alternative<int>(parsed)) {
    status = std::get<int>(parsed);
  } else {
    const auto& options = std::get<ferrowick::cli::RunOptions>(parsed);
    status = options.command == ferrowick::cli::Command::kExtract
                 ? ferrowick::cli::RunExtract(options)
                 : ferrowick::cli::RunHeadless(options);
  }
  // Threads of the run may still be running (a post in flight at a stop):
  // the process ends without destroying what they use.
  std::fflush(nullptr);
  std::_Exit(status);
}
