#include "ui/log.h"

#include "text/time_text.h"

namespace ferrowick::ui {

void AppendLog(Window& window, std::string_view message) {
  Text line = "[";
  line += text::TimeText(std::nullopt, 1, 3);
  line += "] ";
  line += message;
  line += "\r\n";
  window.AppendLogText(line);
}

}  // namespace ferrowick::ui
