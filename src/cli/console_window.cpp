/*
 * Hands appended log lines, and message boxes recast as log lines, to one listener under
 * listener_mutex_, which a listener must not cause to be taken again.
 */
#include "cli/console_window.h"

#include "text/time_text.h"

namespace ferrowick::cli {

using text::Text;

void ConsoleWindow::SetLineListener(LineListener listener) {
  std::lock_guard lock(listener_mutex_);
  listener_ = std::move(listener);
}

void ConsoleWindow::LogAppended(const Text& text) {
  std::lock_guard lock(listener_mutex_);
  if (listener_) listener_(text);
}

void ConsoleWindow::MessageBox(const Text& message, const Text& caption) {
  Text line = "[";
  line += text::TimeText({.style = text::TimeStyle::kDashes, .kind = text::TimeKind::kTime});
  // Caption and message are joined with no separator between them.
  line += "] " + caption + message + "\r\n";
  std::lock_guard lock(listener_mutex_);
  if (listener_) listener_(line);
}

}  // namespace ferrowick::cli
