/*
 * Prints log lines as UTF-8 and keeps the progress bar out of their way. Line, Print, Refresh and
 * EraseBar take the same mutex, which Write expects to be held already, so output from different
 * threads does not interleave. Line also reads the tally afresh for the bar and the listener.
 */
#include "cli/console_printer.h"

#include <string>

#include "text/codecs.h"
#include "text/time_text.h"

namespace ferrowick::cli {

ConsolePrinter::ConsolePrinter(std::FILE* out, bool quiet, RunTally* tally, ProgressBar* bar)
    : out_(out), quiet_(quiet), tally_(tally), bar_(bar) {}

void ConsolePrinter::SetArticlesListener(std::function<void(int articles)> listener) {
  std::lock_guard lock(mutex_);
  articles_listener_ = std::move(listener);
}

void ConsolePrinter::Line(const text::Text& line, bool failure) {
  std::string_view rest = line;
  if (rest.ends_with("\r\n")) rest.remove_suffix(2);
  std::lock_guard lock(mutex_);
  if (!quiet_ || failure) Write(text::TextToUtf8(rest));
  // A line held back by quiet mode still moves the bar and reaches the listener.
  const RunCounts counts = tally_->Counts();
  bar_->Update(counts);
  // Runs under the mutex, which is not recursive: a listener that called the printer would
  // deadlock.
  if (articles_listener_) articles_listener_(counts.articles);
}

void ConsolePrinter::Print(std::string_view utf8_message) {
  text::Text time =
      text::TimeText({.style = text::TimeStyle::kDashes, .kind = text::TimeKind::kTime});
  std::lock_guard lock(mutex_);
  Write("[" + time + "] " + std::string(utf8_message));
}

void ConsolePrinter::Refresh() {
  std::lock_guard lock(mutex_);
  bar_->Update(tally_->Counts(), true);
}

void ConsolePrinter::EraseBar() {
  std::lock_guard lock(mutex_);
  bar_->Erase();
}

void ConsolePrinter::Write(std::string_view utf8_line) {
  bar_->Erase();
  std::string out = prefix_;
  out.append(utf8_line);
  out += '\n';
  std::fwrite(out.data(), 1, out.size(), out_);
  std::fflush(out_);
}

}  // namespace ferrowick::cli
