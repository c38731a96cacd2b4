// What a posting test reads back from the real window: the log's messages
// without their times, and a Results row's 状态 cell as the view shows it.
#pragma once

#include <string>
#include <vector>

#include "app/main_window.h"
#include "text/codecs.h"
#include "text/text.h"
#include "ui/window.h"

namespace ferrowick::app::testing {

// Each line of `log` as UTF-8, without its "[hh:mm:ss] " time.
inline std::vector<std::string> LogMessagesOf(const text::Text& log) {
  std::vector<std::string> messages;
  for (const text::Text& line : text::Split(log, "\r\n")) {
    const std::string utf8 = text::TextToUtf8(line);
    const size_t end = utf8.find("] ");
    messages.push_back(end == std::string::npos ? utf8 : utf8.substr(end + 2));
  }
  return messages;
}

// The 状态 cell of Results row `row`, as the view's model gives it.
inline std::string ShownStatus(MainWindow& window, int row) {
  return window.Results()
      ->model()
      ->index(row, ui::kResultsStatusColumn)
      .data()
      .toString()
      .toStdString();
}

}  // namespace ferrowick::app::testing
