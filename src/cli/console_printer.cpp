/*
 * Turns log lines into console output. A line loses its CR LF, is noted in the tally, goes out as
 * UTF-8 unless quiet mode drops it, and is followed by a bar update and a call of the listener
 * with the article count. One mutex covers the output, the bar and the listener, so lines from
 * several threads come out whole.
 */
#include "cli/console_printer.h"

#include <string>

#include "scrape/messages.h"
#include "text/codecs.h"
#include "text/time_text.h"

namespace ferrowick::cli {

ConsolePrinter::ConsolePrinter(std::FILE* out, bool quiet, RunTally* tally, ProgressBar* bar,
                               ui::Window* window)
    : out_(out), quiet_(quiet), tally_(tally), bar_(bar), window_(window) {}

void ConsolePrinter::SetArticlesListener(std::function<void(int articles)> listener) {
  std::lock_guard lock(mutex_);
  articles_listener_ = std::move(listener);
}

void ConsolePrinter::Line(const text::Text& line) {
  std::string_view rest = line;
  if (rest.ends_with("\r\n")) rest.remove_suffix(2);
  // "[12:00:01] done" gives time_end 9 and the message "done"; a line without "] " is noted whole.
  const std::size_t time_end = rest.find("] ");
  const std::string_view message =
      time_end == std::string_view::npos ? rest : rest.substr(time_end + 2);
  std::lock_guard lock(mutex_);
  // Noted in quiet mode too: the kind decides whether the line prints.
  const RunTally::Kind kind = tally_->Note(message);
  if (StartsWithMessage(message, scrape::kLinksDone)) {
    tally_->SetLinks(window_->RowCount(ui::Table::kLinks));
  }
  if (!quiet_ || kind == RunTally::Kind::kFailure) Write(text::TextToUtf8(rest));
  const RunCounts counts = tally_->Counts();
  bar_->Update(counts);
  // Runs with mutex_ held, so a listener that calls the printer would deadlock.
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
  std::string out(utf8_line);
  out += '\n';
  std::fwrite(out.data(), 1, out.size(), out_);
  std::fflush(out_);
}

}  // namespace ferrowick::cli
